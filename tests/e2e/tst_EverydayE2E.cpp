// SPDX-License-Identifier: GPL-3.0-or-later
// Everyday use of the real program (needs-display): the keyboard from the
// first moment, a hand-over while the Find dialog has the focus, and names
// that hold "#", "%" escapes or blanks, opened at start and by a hand-over.
#include "PagelensRun.h"

using namespace e2e;

namespace {

// `pagelens --dde FILE` as the file manager runs it, in the run's own
// environment so that it reaches that instance. Its exit code.
int handOver(TPagelensRun &run, const QString &file)
{
    QProcess client;
    client.setProcessEnvironment(run.process().processEnvironment());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(run.exe(), {QStringLiteral("--dde"), file});
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished();
        return -1;
    }
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

QByteArray untitledPage()
{
    return "<html><body><p id=\"end\">no title here</p></body></html>";
}

} // namespace

class TEverydayE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyboardWorksFromTheStart();
    void handOverWithFindDialogFocused();
    void oddNames_data();
    void oddNames();
};

void TEverydayE2ETest::keyboardWorksFromTheStart()
{
    QTemporaryDir site;
    const QString docs = site.filePath(QStringLiteral("docs"));
    QVERIFY(writeFile(docs + QStringLiteral("/a.htm"), titledPage(QStringLiteral("A"))));
    QVERIFY(writeFile(docs + QStringLiteral("/b.htm"), stampedPage(QStringLiteral("B"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings("[File]\nLastDir=" + docs.toUtf8() + "\n"));
    QVERIFY(run.start({}));
    QCOMPARE(run.caption(), QStringLiteral("Pagelens"));
    // No click first: the file list has the keys.
    run.key(QStringLiteral("Down"));
    QVERIFY2(run.waitCaption(QStringLiteral("A - Pagelens")), qPrintable(run.caption()));
    run.key(QStringLiteral("Down"));
    const QRegularExpression b(QStringLiteral("^B @(\\d+) - Pagelens$"));
    QVERIFY2(run.waitCaption(b), qPrintable(run.caption()));
    const QString loadedAt = b.match(run.caption()).captured(1);
    run.key(QStringLiteral("Return")); // Enter shows it anew
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QRegularExpressionMatch m = b.match(run.caption());
                     return m.hasMatch() && m.captured(1) != loadedAt;
                 },
                 60000),
             qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

void TEverydayE2ETest::handOverWithFindDialogFocused()
{
    QTemporaryDir site;
    const QString a = site.filePath(QStringLiteral("a.htm")), b = site.filePath(QStringLiteral("b.htm"));
    QVERIFY(writeFile(a, titledPage(QStringLiteral("Alpha"))));
    QVERIFY(writeFile(b, titledPage(QStringLiteral("Beta"))));
    TPagelensRun run;
    QVERIFY(run.start({a}));
    QVERIFY(run.waitCaption(QStringLiteral("Alpha - Pagelens")));
    run.key(QStringLiteral("ctrl+f"));
    QString find;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString &w : run.windows(QStringLiteral("DIALOG")))
                if (xdo({QStringLiteral("getwindowname"), w}) == QLatin1String("Find"))
                    find = w;
            return !find.isEmpty();
        },
        60000));
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), find});
    QCOMPARE(xdo({QStringLiteral("getwindowfocus")}), find);

    QCOMPARE(handOver(run, b), 0);
    QVERIFY2(run.waitCaption(QStringLiteral("Beta - Pagelens")), qPrintable(run.caption()));
    QVERIFY(run.close());
}

void TEverydayE2ETest::oddNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("handedOver"); // else the start argument
    const struct
    {
        const char *row, *name;
        bool titled;
    } names[] = {
        {"#", "h#1.htm", true},      {"# untitled", "u#2.htm", false}, {"%41", "p%41q.htm", false},
        {"%20", "b%20c.htm", false}, {"%23", "a=b%23c.htm", false},    {"blanks", "two  blanks .htm", true},
    };
    for (bool handedOver : {false, true}) {
        for (const auto &n : names) {
            const QString name = QString::fromUtf8(n.name);
            const QString caption = (n.titled ? QStringLiteral("Odd") : name) + QStringLiteral(" - Pagelens");
            QTest::addRow("%s, %s", n.row, handedOver ? "hand-over" : "start")
                << name << (n.titled ? titledPage(QStringLiteral("Odd")) : untitledPage()) << caption << handedOver;
        }
    }
}

void TEverydayE2ETest::oddNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(bool, handedOver);
    QTemporaryDir site;
    const QString file = site.filePath(QStringLiteral("odd/") + name);
    QVERIFY(writeFile(file, content));
    // Decoys a wrong cut or a decoded name would open instead.
    QVERIFY(writeFile(site.filePath(QStringLiteral("odd/h")), titledPage(QStringLiteral("Decoy h"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("odd/pAq.htm")), titledPage(QStringLiteral("Decoy pAq"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("odd/b c.htm")), titledPage(QStringLiteral("Decoy b c"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("first.htm")), titledPage(QStringLiteral("First"))));
    TPagelensRun run;
    if (handedOver) {
        QVERIFY(run.start({site.filePath(QStringLiteral("first.htm"))}));
        QVERIFY(run.waitCaption(QStringLiteral("First - Pagelens")));
        QCOMPARE(handOver(run, file), 0);
    } else {
        QVERIFY(run.start({file}));
    }
    QVERIFY2(run.waitCaption(caption), qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    // The folder tree went to the document's folder.
    QCOMPARE(iniValue(run.settings(), QStringLiteral("File"), QStringLiteral("LastDir")),
             site.filePath(QStringLiteral("odd")));
}

// The test holds a connection to the display: when the last client leaves,
// the X server resets and refuses the next program's connection for a moment.
QTEST_MAIN(TEverydayE2ETest)
#include "tst_EverydayE2E.moc"
