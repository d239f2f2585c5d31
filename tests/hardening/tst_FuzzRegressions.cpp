// SPDX-License-Identifier: GPL-3.0-or-later
// Every input a fuzz target ever failed on, and every seed, run through the
// same check as the target: fuzz/regressions/<target>/ and fuzz/corpus/<target>/.
#include "../../fuzz/checks/AddressCheck.h"
#include "../../fuzz/checks/DdeCheck.h"
#include "../../fuzz/checks/IniCheck.h"
#include "../../fuzz/checks/MaskCheck.h"
#include "../../fuzz/checks/SearchCheck.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {

using Check = std::function<QString(const QByteArray &)>;

const QList<QPair<QString, Check>> &targets()
{
    static const QList<QPair<QString, Check>> all = {
        {QStringLiteral("ini"), FuzzCheck::checkIni},
        {QStringLiteral("masks"), FuzzCheck::checkMasks},
        {QStringLiteral("address"), FuzzCheck::checkAddress},
        {QStringLiteral("search"), FuzzCheck::checkSearch},
        {QStringLiteral("dde"), FuzzCheck::checkDdeMessages},
        {QStringLiteral("opencommand"), FuzzCheck::checkOpenCommand},
    };
    return all;
}

} // namespace

class TFuzzRegressionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputs_data();
    void inputs();
};

void TFuzzRegressionsTest::inputs_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("file");
    const QDir fuzz(QStringLiteral(PAGELENS_SOURCE_DIR "/fuzz"));
    int rows = 0;
    for (int t = 0; t < targets().size(); ++t) {
        const QString name = targets()[t].first;
        int seeds = 0;
        for (const char *kind : {"regressions", "corpus"}) {
            const QDir dir(fuzz.filePath(QStringLiteral("%1/%2").arg(QLatin1String(kind), name)));
            for (const QString &entry : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s/%s", kind, qPrintable(name), qPrintable(entry)) << t << dir.filePath(entry);
                ++rows;
                seeds += kind == QLatin1String("corpus");
            }
        }
        // A target without seeds would silently test nothing.
        if (seeds == 0)
            qFatal("no seed corpus for the fuzz target %s", qPrintable(name));
    }
    QVERIFY(rows > 0);
}

void TFuzzRegressionsTest::inputs()
{
    QFETCH(int, target);
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    const QString failure = targets()[target].second(f.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TFuzzRegressionsTest)
#include "tst_FuzzRegressions.moc"
