// SPDX-License-Identifier: GPL-3.0-or-later
// Faults around the real program: a settings folder that goes read-only or
// full before the exit, a settings file that is a folder or 50 MB, the shown
// document or folder removed, a burst of new files, two instances saving at
// once. Each time: no crash, no hang, no half-written file, and a message box
// where the user has to act. needs-display
#include "PagelensRun.h"

#include <QCryptographicHash>

#include <sys/stat.h>

using namespace e2e;

namespace {

bool mountTmpfs(const QString &path, qint64 bytes, QString *why)
{
    int rc = -1;
    run(QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=%1").arg(bytes),
         QStringLiteral("tmpfs"), path},
        60000, &rc);
    if (rc != 0 && why)
        *why = QStringLiteral("mount -t tmpfs exited with %1").arg(rc);
    return rc == 0;
}

// Unmounts what a test mounted, whatever the test's outcome.
struct TMountGuard
{
    QString path;
    bool mounted = false;
    ~TMountGuard()
    {
        if (mounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), path});
    }
};

// Fills the file system of `folder` until a write fails.
bool fillUp(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Single bytes for what is left of the last page.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

QByteArray baseSettings(const QString &lastDir)
{
    return "[Common]\nCloseOnEscape=1\nEnableMonitor=1\n[File]\nLastDir=" + lastDir.toUtf8()
           + "\n[Bookmarks]\nItem_0=" + lastDir.toUtf8() + "\n";
}

// Message boxes were shown, each the program's own.
bool shownBoxes(const QStringList &captions)
{
    if (captions.isEmpty())
        return false;
    for (const QString &c : captions)
        if (c != QLatin1String("Pagelens"))
            return false;
    return true;
}

} // namespace

class TFaultsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsFolderUnwritableAtExit_data();
    void settingsFolderUnwritableAtExit();
    void settingsFileIsFolderAtStart();
    void settingsFileBecomesFolder();
    void hugeSettingsFile();
    void shownDocumentDeleted();
    void shownFolderRemoved_data();
    void shownFolderRemoved();
    void thousandNewFiles();
    void twoInstancesExitTogether();
};

void TFaultsTest::settingsFolderUnwritableAtExit_data()
{
    QTest::addColumn<bool>("full"); // else read-only
    QTest::newRow("read-only") << false;
    QTest::newRow("full") << true;
}

void TFaultsTest::settingsFolderUnwritableAtExit()
{
    QFETCH(bool, full);
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("docs/a.htm")), titledPage(QStringLiteral("A"))));
    QTemporaryDir mountPoint;
    TMountGuard guard{mountPoint.path()};
    QString why;
    const qint64 exeSize = QFileInfo(QStringLiteral(PAGELENS_EXE)).size();
    guard.mounted = mountTmpfs(mountPoint.path(), exeSize + 512 * 1024, &why);
    // Where tmpfs cannot be mounted, the program folder is taken away and a
    // plain file put in its place, which fails every write in it alike.
    if (!guard.mounted)
        qWarning("%s: the program folder is replaced by a file instead", qPrintable(why));

    const QString folder = mountPoint.filePath(QStringLiteral("prog"));
    QVERIFY(QDir().mkpath(folder));
    TPagelensRun run(folder);
    QVERIFY(run.install());
    const QByteArray before = baseSettings(site.filePath(QStringLiteral("docs")));
    QVERIFY(run.writeSettings(before));
    QVERIFY(run.start({site.filePath(QStringLiteral("docs/a.htm"))}));
    QVERIFY(run.waitCaption(QStringLiteral("A - Pagelens")));

    QString moved;
    if (!guard.mounted) {
        moved = folder + QStringLiteral(".away");
        QVERIFY(QDir().rename(folder, moved));
        QVERIFY(writeFile(folder, "not a folder"));
    } else if (full) {
        QVERIFY(fillUp(folder));
    } else {
        int rc = -1;
        e2e::run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), mountPoint.path()},
                 60000, &rc);
        QCOMPARE(rc, 0);
    }

    QStringList messages;
    QVERIFY(run.close(&messages));
    QVERIFY(run.exitedCleanly());
    // The failed saves are reported ("Unable to write to ..." per step).
    QVERIFY2(shownBoxes(messages), qPrintable(messages.join(QLatin1String(" | "))));
    const QString home = moved.isEmpty() ? folder : moved;
    QCOMPARE(readFile(home + QStringLiteral("/Pagelens.ini")), before);
    QStringList stray = strayFiles(home);
    stray.removeAll(QStringLiteral("filler"));
    QCOMPARE(stray, QStringList());
}

void TFaultsTest::settingsFileIsFolderAtStart()
{
    // A folder where the settings file belongs: the program keeps its
    // settings in the user's own folder instead and leaves the folder alone.
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("docs/a.htm")), titledPage(QStringLiteral("A"))));
    TPagelensRun run;
    QVERIFY(QDir().mkpath(run.settingsFile()));
    QVERIFY(writeFile(run.settingsFile() + QStringLiteral("/inside.txt"), "kept"));
    // The user's settings folder does not exist yet, as on a first start.
    QVERIFY(!QFileInfo::exists(QFileInfo(run.userSettingsFile()).path()));
    QVERIFY(run.start({site.filePath(QStringLiteral("docs/a.htm"))}));
    QVERIFY(run.waitCaption(QStringLiteral("A - Pagelens")));
    QStringList messages;
    QVERIFY(run.close(&messages));
    QVERIFY(run.exitedCleanly());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1String(" | "))));
    QVERIFY(QFileInfo(run.settingsFile()).isDir());
    QCOMPARE(readFile(run.settingsFile() + QStringLiteral("/inside.txt")), QByteArray("kept"));
    QCOMPARE(iniValue(readFile(run.userSettingsFile()), QStringLiteral("File"), QStringLiteral("LastDir")),
             site.filePath(QStringLiteral("docs")));
}

void TFaultsTest::settingsFileBecomesFolder()
{
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("docs/a.htm")), titledPage(QStringLiteral("A"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings(baseSettings(site.filePath(QStringLiteral("docs")))));
    QVERIFY(run.start({site.filePath(QStringLiteral("docs/a.htm"))}));
    QVERIFY(run.waitCaption(QStringLiteral("A - Pagelens")));
    QVERIFY(QFile::remove(run.settingsFile()));
    QVERIFY(QDir().mkpath(run.settingsFile()));
    QVERIFY(writeFile(run.settingsFile() + QStringLiteral("/inside.txt"), "kept"));

    QStringList messages;
    QVERIFY(run.close(&messages));
    QVERIFY(run.exitedCleanly());
    QVERIFY2(shownBoxes(messages), qPrintable(messages.join(QLatin1String(" | "))));
    QVERIFY(QFileInfo(run.settingsFile()).isDir());
    QCOMPARE(QDir(run.settingsFile()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("inside.txt")});
    QCOMPARE(strayFiles(run.folder()), QStringList());
}

void TFaultsTest::hugeSettingsFile()
{
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("docs/a.htm")), titledPage(QStringLiteral("A"))));
    const QString docs = site.filePath(QStringLiteral("docs"));
    QByteArray text = baseSettings(docs) + "[Junk]\n";
    const QByteArray line = "; a hand-written note that nobody reads, kept as it is\n";
    while (text.size() < 50 * 1024 * 1024)
        text += line;
    TPagelensRun run;
    QVERIFY(run.writeSettings(text));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(run.start({site.filePath(QStringLiteral("docs/a.htm"))}, QString(), 60000));
    QVERIFY(run.waitCaption(QStringLiteral("A - Pagelens"), 60000));
    qInfo("started in %lld ms", timer.elapsed());
    timer.restart();
    QStringList messages;
    QVERIFY(run.close(&messages, 60000));
    qInfo("closed in %lld ms", timer.elapsed());
    QVERIFY(run.exitedCleanly());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1String(" | "))));

    // A whole file: the program's values, and every byte it does not own.
    const QByteArray after = run.settings();
    QCOMPARE(iniValue(after, QStringLiteral("File"), QStringLiteral("LastDir")), docs);
    QCOMPARE(iniValue(after, QStringLiteral("Bookmarks"), QStringLiteral("Item_0")), docs);
    QVERIFY(after.contains(text.mid(text.indexOf("[Junk]"))));
    QCOMPARE(strayFiles(run.folder()), QStringList());
}

void TFaultsTest::shownDocumentDeleted()
{
    QTemporaryDir site;
    const QString doc = site.filePath(QStringLiteral("docs/page.htm"));
    QVERIFY(writeFile(doc, stampedPage(QStringLiteral("First"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings(baseSettings(site.path())));
    QVERIFY(run.start({doc}));
    QVERIFY(run.waitCaption(QRegularExpression(QStringLiteral("^First @\\d+ - Pagelens$"))));

    QVERIFY(QFile::remove(doc));
    QTest::qWait(1000); // UNAVOIDABLE: the program meets the deletion with nothing to be seen outside
    QVERIFY(run.running());
    QCOMPARE(run.answerBoxes(), 0);
    // The watch goes on: the document saved anew is shown.
    QVERIFY(saveByRename(doc, stampedPage(QStringLiteral("Again"))));
    QVERIFY2(run.waitCaption(QRegularExpression(QStringLiteral("^Again @\\d+ - Pagelens$"))),
             qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

void TFaultsTest::shownFolderRemoved_data()
{
    QTest::addColumn<bool>("withDocument"); // else the file list's folder only
    QTest::newRow("folder of the file list") << false;
    QTest::newRow("folder of the shown document") << true;
}

void TFaultsTest::shownFolderRemoved()
{
    QFETCH(bool, withDocument);
    QTemporaryDir site;
    const QString folder = site.filePath(QStringLiteral("docs"));
    const QString doc = folder + QStringLiteral("/page.htm");
    QVERIFY(writeFile(doc, stampedPage(QStringLiteral("First"))));
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/f%1.htm").arg(i), "x"));

    TPagelensRun run;
    QVERIFY(run.writeSettings(baseSettings(folder)));
    QVERIFY(run.start(withDocument ? QStringList{doc} : QStringList(), folder));
    if (withDocument)
        QVERIFY(run.waitCaption(QRegularExpression(QStringLiteral("^First @\\d+ - Pagelens$"))));
    else
        QTest::qWait(500); // UNAVOIDABLE: the list reads its folder on a worker, unseen from outside

    QVERIFY(QDir(folder).removeRecursively());
    QTest::qWait(1000); // UNAVOIDABLE: the program meets the removal with nothing to be seen outside
    QVERIFY(run.running());
    // The list is refreshed on a folder that is gone.
    run.key(QStringLiteral("F5"));
    QTest::qWait(500); // UNAVOIDABLE: a message about it would come from the list's worker, unannounced
    QStringList messages;
    QVERIFY(run.close(&messages));
    QVERIFY(run.exitedCleanly());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1String(" | "))));

    // The next start copes with the "LastDir" that has gone.
    QVERIFY(run.start({}));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

void TFaultsTest::thousandNewFiles()
{
    QTemporaryDir site;
    const QString folder = site.filePath(QStringLiteral("docs"));
    const QString doc = folder + QStringLiteral("/page.htm");
    QVERIFY(writeFile(doc, stampedPage(QStringLiteral("First"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings(baseSettings(folder)));
    QVERIFY(run.start({doc}));
    const QRegularExpression first(QStringLiteral("^First @\\d+ - Pagelens$"));
    QVERIFY(run.waitCaption(first));
    const QString shown = run.caption();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/new%1.htm").arg(i), "<p>new</p>"));
    qInfo("1000 files written in %lld ms", timer.elapsed());

    // Other files leave the document alone, and the program keeps answering:
    // the document's own save right after the burst is still shown.
    QTest::qWait(500); // UNAVOIDABLE: a refresh that must not come announces nothing
    QCOMPARE(run.caption(), shown);
    timer.restart();
    QVERIFY(saveByRename(doc, stampedPage(QStringLiteral("Second"))));
    QVERIFY2(run.waitCaption(QRegularExpression(QStringLiteral("^Second @\\d+ - Pagelens$"))),
             qPrintable(run.caption()));
    qInfo("document refreshed %lld ms after its save", timer.elapsed());
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
}

void TFaultsTest::twoInstancesExitTogether()
{
    // Two instances of one program folder share one settings file. Each save
    // step of one instance must not be mixed with the other's: whatever file
    // is left is one instance's complete state. A settings file of some size
    // makes the saves long enough to overlap.
    QTemporaryDir site;
    QVERIFY(writeFile(site.filePath(QStringLiteral("one/a.htm")), titledPage(QStringLiteral("One"))));
    QVERIFY(writeFile(site.filePath(QStringLiteral("two/b.htm")), titledPage(QStringLiteral("Two"))));
    QByteArray text = "[Common]\nCloseOnEscape=1\n[Junk]\n";
    while (text.size() < 4 * 1024 * 1024)
        text += "; padding that every save step reads and writes again\n";
    const QByteArray junk = text.mid(text.indexOf("[Junk]"));

    QTemporaryDir folder;
    for (int round = 0; round < 4; ++round) {
        TPagelensRun one(folder.path()), two(folder.path());
        QVERIFY(one.install() && two.install());
        // Sharing one processor, the two saves interleave at fine grain.
        one.setProcessor(0);
        two.setProcessor(0);
        QVERIFY(one.writeSettings(text));
        QVERIFY(one.start({site.filePath(QStringLiteral("one/a.htm"))}));
        QVERIFY(two.start({site.filePath(QStringLiteral("two/b.htm"))}));
        QVERIFY(one.waitCaption(QStringLiteral("One - Pagelens")));
        QVERIFY(two.waitCaption(QStringLiteral("Two - Pagelens")));
        // The windows differ in their placement too, which the last step saves.
        // Each program sees its new placement before the Escape below: X delivers in order.
        xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), one.window(), QStringLiteral("120"),
             QStringLiteral("60")});
        xdo({QStringLiteral("windowsize"), QStringLiteral("--sync"), two.window(), QStringLiteral("700"),
             QStringLiteral("500")});

        // Both Escapes from one xdotool call, a few milliseconds apart.
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), one.window(), QStringLiteral("key"),
             QStringLiteral("Escape"), QStringLiteral("windowfocus"), QStringLiteral("--sync"), two.window(),
             QStringLiteral("key"), QStringLiteral("Escape")});
        QStringList messages;
        QVERIFY(one.finish(&messages));
        QVERIFY(two.finish(&messages));
        QVERIFY(one.exitedCleanly() && two.exitedCleanly());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1String(" | "))));

        const QByteArray after = one.settings();
        QVERIFY(after.contains(junk));
        const QString lastDir = iniValue(after, QStringLiteral("File"), QStringLiteral("LastDir"));
        const QString normPos = iniValue(after, QStringLiteral("TMainForm"), QStringLiteral("NormPos"));
        const bool oneWon =
            lastDir == site.filePath(QStringLiteral("one")) && normPos == QStringLiteral("120,60,1020,700");
        const bool twoWon = lastDir == site.filePath(QStringLiteral("two")) && normPos == QStringLiteral("0,0,700,500");
        QVERIFY2(oneWon || twoWon,
                 qPrintable(QStringLiteral("round %1: LastDir=%2 NormPos=%3").arg(round).arg(lastDir, normPos)));
        QCOMPARE(strayFiles(folder.path()), QStringList());
    }
}

QTEST_MAIN(TFaultsTest)
#include "tst_Faults.moc"
