// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the real program from a copy in a temporary folder, with its own
// settings file: the start argument with an anchor, relative paths, arguments
// that name no file, and the settings written at exit. needs-display
#include "PagelensRun.h"

#include <QRegularExpression>

using namespace e2e;

namespace {

// A page whose anchor target starts 5000 pixels down and is red, while the
// top is green; its title reports the scroll position.
QByteArray anchorPage()
{
    return "<html><head><title>Anchor page</title><script>"
           "function report(){document.title='Anchor page Y='+Math.round(window.scrollY);}"
           "window.addEventListener('scroll',report);"
           "window.addEventListener('load',function(){setTimeout(report,50);});"
           "</script></head><body style=\"margin:0\">"
           "<div style=\"height:5000px;background:#00ff00\">top</div>"
           "<div id=\"far\" style=\"height:3000px;background:#ff0000\">far</div>"
           "</body></html>";
}

} // namespace

class TStartUpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void anchorScrollsAndTitlesTheWindow();
    void relativePathFromAnotherFolder();
    void noDocumentLeavesWindowOnLastDir_data();
    void noDocumentLeavesWindowOnLastDir();
    void settingsWrittenAtExit();
};

void TStartUpTest::anchorScrollsAndTitlesTheWindow()
{
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("docs/long.htm")), anchorPage()));
    TPagelensRun run;
    QVERIFY(run.start({site.filePath(QStringLiteral("docs/long.htm")) + QStringLiteral("#far")}));

    const QRegularExpression scrolled(QStringLiteral("^Anchor page Y=(\\d+) - Pagelens$"));
    QVERIFY2(run.waitCaption(scrolled), qPrintable(run.caption()));
    QTRY_VERIFY_WITH_TIMEOUT(scrolled.match(run.caption()).captured(1).toInt() >= 4900, 60000);

    // The file panel is off, so the page fills the middle of the window:
    // the anchor's red block is on screen, not the green top.
    QTRY_VERIFY_WITH_TIMEOUT(run.grab().pixelColor(450, 320) == QColor(0xff, 0, 0), 60000);

    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    QCOMPARE(iniValue(run.settings(), QStringLiteral("File"), QStringLiteral("LastDir")),
             site.filePath(QStringLiteral("docs")));
}

void TStartUpTest::relativePathFromAnotherFolder()
{
    // The same relative path exists under the restored "LastDir" and under the
    // program's folder; only the one under the shell's folder is meant.
    QTemporaryDir work, decoy;
    QVERIFY(writeFile(work.filePath(QStringLiteral("sub/page.htm")), titledPage(QStringLiteral("Right"))));
    QVERIFY(writeFile(decoy.filePath(QStringLiteral("sub/page.htm")), titledPage(QStringLiteral("Wrong"))));
    TPagelensRun run;
    QVERIFY(writeFile(run.folder() + QStringLiteral("/sub/page.htm"), titledPage(QStringLiteral("Beside"))));
    QVERIFY(run.writeSettings("[File]\nLastDir=" + decoy.path().toUtf8() + "\n"));

    QVERIFY(run.start({QStringLiteral("sub/page.htm")}, work.path()));
    QVERIFY2(run.waitCaption(QStringLiteral("Right - Pagelens")), qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    QCOMPARE(iniValue(run.settings(), QStringLiteral("File"), QStringLiteral("LastDir")),
             work.filePath(QStringLiteral("sub")));
}

void TStartUpTest::noDocumentLeavesWindowOnLastDir_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("no argument") << QString();
    QTest::newRow("folder") << QStringLiteral("@/other");
    QTest::newRow("missing file") << QStringLiteral("@/other/missing.htm");
    QTest::newRow("missing file with anchor") << QStringLiteral("@/other/missing.htm#part2");
    QTest::newRow("anchor only") << QStringLiteral("#part2");
}

void TStartUpTest::noDocumentLeavesWindowOnLastDir()
{
    QFETCH(QString, argument);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("last/a.htm")), titledPage(QStringLiteral("A"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("other/b.htm")), titledPage(QStringLiteral("B"))));
    argument.replace(QLatin1Char('@'), dir.path());

    TPagelensRun run;
    QVERIFY(run.writeSettings("[File]\nLastDir=" + dir.filePath(QStringLiteral("last")).toUtf8() + "\n"));
    QVERIFY(run.start(argument.isEmpty() ? QStringList() : QStringList{argument}, dir.path()));

    // Nothing is shown: the file panel is on (a start document would have
    // hidden it before the window first showed), so the left of the window is
    // not the viewer's empty face, and the caption is the application title.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage shot = run.grab();
            return !shot.isNull() && shot.pixelColor(80, 300) != shot.pixelColor(600, 300);
        },
        60000));
    QCOMPARE(run.caption(), QStringLiteral("Pagelens"));

    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    QCOMPARE(iniValue(run.settings(), QStringLiteral("File"), QStringLiteral("LastDir")),
             dir.filePath(QStringLiteral("last")));
}

void TStartUpTest::settingsWrittenAtExit()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("last/a.htm")), titledPage(QStringLiteral("A"))));
    const QString last = dir.filePath(QStringLiteral("last"));
    const QByteArray text = "; kept by hand\n"
                            "[Common]\nCloseOnEscape=1\nShowHS=1\nFlatButtons=0\nWDiv=230\nHDiv=150\nOfflineMode=1\n"
                            "SilentMode=1\nSync=1\nExecLocalFiles=0\nExecExts=*.sh\nBmView=1\nPhoneLinks=0\n"
                            "EnableMonitor=1\n"
                            "[File]\nMask=*.htm;*.txt\nSortBy=2\nInvertSort=1\nDetails=0\nLastDir="
                            + last.toUtf8()
                            + "\n"
                              "AutoLoad=\n"
                              "[Bookmarks]\nItem_0="
                            + last.toUtf8()
                            + "\nItem_1=/nowhere/gone.htm\n"
                              "[Programs]\n0=Viewer \xe2\x80\xa2 /usr/bin/true\n"
                              "[Somebody Else]\nKey=Value = with equals\n"
                              "[TMainForm]\nFlags=0\nShowCmd=1\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n"
                              "NormPos=10,20,810,620\nVisible=1\n";
    TPagelensRun run;
    QVERIFY(run.writeSettings(text));
    QVERIFY(run.start({}));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());

    const QByteArray out = run.settings();
    const struct
    {
        const char *section, *key, *value;
    } expected[] = {
        {"Common", "CloseOnEscape", "1"},
        {"Common", "ShowHS", "1"},
        {"Common", "FlatButtons", "0"},
        {"Common", "WDiv", "230"},
        {"Common", "HDiv", "150"},
        {"Common", "OfflineMode", "1"},
        {"Common", "SilentMode", "1"},
        {"Common", "Sync", "1"},
        {"Common", "ExecLocalFiles", "0"},
        {"Common", "ExecExts", "*.sh"},
        {"Common", "BmView", "1"},
        {"Common", "PhoneLinks", "0"},
        {"Common", "EnableMonitor", "1"},
        {"File", "Mask", "*.htm;*.txt"},
        {"File", "SortBy", "2"},
        {"File", "InvertSort", "1"},
        {"File", "Details", "0"},
        {"File", "AutoLoad", ""},
        {"Bookmarks", "Item_1", "/nowhere/gone.htm"},
        {"Programs", "0", "Viewer \xe2\x80\xa2 /usr/bin/true"},
        {"Somebody Else", "Key", "Value = with equals"},
        {"TMainForm", "NormPos", "10,20,810,620"},
    };
    for (const auto &e : expected)
        QVERIFY2(iniValue(out, QString::fromUtf8(e.section), QString::fromUtf8(e.key)) == QString::fromUtf8(e.value),
                 qPrintable(QStringLiteral("%1/%2 = '%3'")
                                .arg(QString::fromUtf8(e.section), QString::fromUtf8(e.key),
                                     iniValue(out, QString::fromUtf8(e.section), QString::fromUtf8(e.key)))));
    QCOMPARE(iniValue(out, QStringLiteral("File"), QStringLiteral("LastDir")), last);
    QCOMPARE(iniValue(out, QStringLiteral("Bookmarks"), QStringLiteral("Item_0")), last);
    QVERIFY(out.startsWith("; kept by hand\n"));
    QCOMPARE(strayFiles(run.folder()), QStringList());
}

QTEST_MAIN(TStartUpTest)
#include "tst_StartUp.moc"
