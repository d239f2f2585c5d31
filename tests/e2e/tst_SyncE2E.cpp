// SPDX-License-Identifier: GPL-3.0-or-later
// Panel synchronisation and the document watch on the real program: a link
// click in the page moves the folder tree only with "Sync" on; a document
// another program saves is refreshed only with "EnableMonitor" on. needs-display
#include "PagelensRun.h"

#include <QElapsedTimer>

using namespace e2e;

class TSyncE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linkMovesTreeOnlyWithSync_data();
    void linkMovesTreeOnlyWithSync();
    void documentWatch_data();
    void documentWatch();
};

void TSyncE2ETest::linkMovesTreeOnlyWithSync_data()
{
    QTest::addColumn<bool>("sync");
    QTest::newRow("sync on") << true;
    QTest::newRow("sync off") << false;
}

void TSyncE2ETest::linkMovesTreeOnlyWithSync()
{
    QFETCH(bool, sync);
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("A/index.htm")),
                      linkPage(QStringLiteral("Index"), QStringLiteral("../B/target.htm"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("B/target.htm")), titledPage(QStringLiteral("Target"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("B/other.htm")), titledPage(QStringLiteral("Other"))));

    TPagelensRun run;
    QVERIFY(run.writeSettings(sync ? "[Common]\nSync=1\n" : "[Common]\nSync=0\n"));
    QVERIFY(run.start({site.filePath(QStringLiteral("A/index.htm"))}));
    QVERIFY2(run.waitCaption(QStringLiteral("Index - Pagelens")), qPrintable(run.caption()));

    // The link fills the viewer, and the viewer fills the window (the file
    // panel is off after a start with a file).
    run.click(450, 320);
    QVERIFY2(run.waitCaption(QStringLiteral("Target - Pagelens")), qPrintable(run.caption()));

    // "Add file bookmark" takes the file selected in the list: the file the
    // synchronisation selected, which the bookmark written at exit tells.
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("Down Down Return")));
    // With nothing selected the item is disabled and the keys reach
    // "Configure...": its dialog is closed with OK and changes nothing.
    if (!sync) {
        QVERIFY(QTest::qWaitFor([&] { return !run.windows(QStringLiteral("DIALOG")).isEmpty(); }, 60000));
        QCOMPARE(run.answerBoxes(), 1);
    }

    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    const QByteArray settings = run.settings();
    QCOMPARE(iniValue(settings, QStringLiteral("File"), QStringLiteral("LastDir")),
             site.filePath(sync ? QStringLiteral("B") : QStringLiteral("A")));
    QCOMPARE(iniValue(settings, QStringLiteral("Bookmarks"), QStringLiteral("Item_0"))
                 == site.filePath(QStringLiteral("B/target.htm")),
             sync);
}

void TSyncE2ETest::documentWatch_data()
{
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("changeDocument"); // else another file of the folder
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("monitor on, document saved") << true << true << true;
    QTest::newRow("monitor off, document saved") << false << true << false;
    QTest::newRow("monitor on, other file saved") << true << false << false;
}

void TSyncE2ETest::documentWatch()
{
    QFETCH(bool, monitor);
    QFETCH(bool, changeDocument);
    QFETCH(bool, refreshed);
    QTemporaryDir site;
    const QString doc = site.filePath(QStringLiteral("doc/page.htm"));
    QVERIFY(writeFile(doc, stampedPage(QStringLiteral("Version 1"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("doc/other.htm")), titledPage(QStringLiteral("Other"))));

    TPagelensRun run;
    QVERIFY(run.writeSettings(monitor ? "[Common]\nEnableMonitor=1\n" : "[Common]\nEnableMonitor=0\n"));
    QVERIFY(run.start({doc}));
    const QRegularExpression first(QStringLiteral("^Version 1 @\\d+ - Pagelens$"));
    QVERIFY2(run.waitCaption(first), qPrintable(run.caption()));
    const QString shown = run.caption();

    QElapsedTimer timer;
    timer.start();
    if (changeDocument)
        QVERIFY(saveByRename(doc, stampedPage(QStringLiteral("Version 2"))));
    else
        QVERIFY(saveByRename(site.filePath(QStringLiteral("doc/other.htm")), titledPage(QStringLiteral("New"))));

    if (refreshed) {
        QVERIFY2(run.waitCaption(QRegularExpression(QStringLiteral("^Version 2 @\\d+ - Pagelens$"))),
                 qPrintable(run.caption()));
        qInfo("refreshed after %lld ms", timer.elapsed());
    } else {
        QTest::qWait(2000); // UNAVOIDABLE: a refresh that must not come announces nothing
        QCOMPARE(run.caption(), shown);
    }
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

QTEST_MAIN(TSyncE2ETest)
#include "tst_SyncE2E.moc"
