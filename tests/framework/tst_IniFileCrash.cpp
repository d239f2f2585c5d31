// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// A process killed with SIGKILL in the middle of a save must leave the old or
// the new file, never a mix and never a half-written one.

namespace {

constexpr int BulkKeys = 2000;

// The settings of save number `n`: every value changes with n, so a mix of two
// saves can be told from either of them.
void fillSettings(TIniFile &ini, int n)
{
    ini.WriteInteger("Common", "Counter", n);
    const QString pad(2000, QLatin1Char('a' + n % 26));
    for (int i = 0; i < BulkKeys; ++i)
        ini.WriteString("Bulk", QStringLiteral("Key_%1").arg(i), QStringLiteral("%1-%2-%3").arg(n).arg(i).arg(pad));
    ini.WriteInteger("Tail", "Counter", n);
}

QByteArray expectedText(int n)
{
    TIniFile ini(QStringLiteral("/nonexistent-folder/Pagelens.ini"));
    fillSettings(ini, n);
    return ini.Text();
}

// Helper mode: save again and again from `first` on, until killed.
int runWriter(const QString &path, int first)
{
    for (int n = first;; ++n) {
        TIniFile ini(path);
        fillSettings(ini, n);
        if (n == first) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
        if (!ini.UpdateFile())
            return 2;
    }
}

} // namespace

class TIniFileCrashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedSaveLeavesOldOrNewFile();
};

void TIniFileCrashTest::killedSaveLeavesOldOrNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pagelens.ini");
    {
        TIniFile ini(path);
        fillSettings(ini, 0);
        QVERIFY(ini.UpdateFile());
    }
    int last = 0;
    int changed = 0;
    QStringList strays;
    auto *rng = QRandomGenerator::global();
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {"--writer", path, QString::number(last + 1)});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(60000));
        // A random moment inside the next few saves.
        ::usleep(rng->bounded(2000, 60000));
        writer.kill();
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        f.close();
        TIniFile ini(path);
        const int n = ini.ReadInteger("Common", "Counter", -1);
        QVERIFY2(n >= last, qPrintable(QString("counter %1 after %2").arg(n).arg(last)));
        QVERIFY2(text == expectedText(n), qPrintable(QString("file of save %1 is not whole").arg(n)));
        if (n != last)
            ++changed;
        last = n;

        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &e : entries)
            if (e != "Pagelens.ini" && !strays.contains(e))
                strays.append(e);
    }
    // The kills must have landed between and inside saves, not only before the first.
    QVERIFY(changed > 0);
    // QSaveFile writes an unnamed temporary file (O_TMPFILE), links it under a
    // temporary name and renames that over the file: only a kill between those
    // two calls can leave a "Pagelens.ini.XXXXXX" behind, and that name is never
    // read. Nothing else may appear.
    static const QRegularExpression saveFileTemp(QStringLiteral("^Pagelens\\.ini\\.[A-Za-z0-9]{6}$"));
    if (!strays.isEmpty())
        qInfo("temporary files left by killed saves: %s", qPrintable(strays.join(", ")));
    for (const QString &e : std::as_const(strays))
        QVERIFY2(saveFileTemp.match(e).hasMatch(), qPrintable("left behind: " + e));
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TIniFileCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_IniFileCrash.moc"
