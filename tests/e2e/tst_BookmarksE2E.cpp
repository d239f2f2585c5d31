// SPDX-License-Identifier: GPL-3.0-or-later
// Bookmarks on the real program: paths of every awkward kind survive restarts
// byte for byte, and bookmarks added from the menu are there after a restart
// and open what they name. needs-display
#include "PagelensRun.h"

using namespace e2e;

namespace {

// A folder path of exactly `length` characters under base, made of components
// the file system takes (at most 255 bytes each), created on disk.
QString longFolder(const QString &base, int length)
{
    QString path = base;
    int part = 0;
    while (path.size() < length) {
        const int room = int(length - path.size()) - 1;
        const int n = qMin(room, 200);
        // Never leave a remainder too short to hold "/x".
        const int take = (room - n > 0 && room - n < 2) ? n - 2 : n;
        path += QLatin1Char('/') + QString(take, QChar(u'a' + (part++ % 26)));
    }
    QDir().mkpath(path);
    return path;
}

QByteArray bookmarksSection(const QStringList &paths)
{
    QByteArray text = "[Bookmarks]\n";
    for (int i = 0; i < paths.size(); ++i)
        text += "Item_" + QByteArray::number(i) + "=" + paths.at(i).toUtf8() + "\n";
    return text;
}

QStringList bookmarksIn(const QByteArray &settings)
{
    QStringList out;
    for (int i = 0; i < 40; ++i) {
        const QString value = iniValue(settings, QStringLiteral("Bookmarks"), QStringLiteral("Item_%1").arg(i));
        if (value.isNull())
            break;
        out.append(value);
    }
    return out;
}

} // namespace

class TBookmarksE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathsSurviveRestarts();
    void overLongEntryIsNeverCut();
    void menuBookmarksSurviveAndOpen();
    void fileBookmarkWithHashOpens();
    void folderWithBlanksAtTheEnds();
};

void TBookmarksE2ETest::pathsSurviveRestarts()
{
    QTemporaryDir dir;
    const QString base = dir.path();
    QStringList paths{
        base + QStringLiteral("/a=b"),
        base + QStringLiteral("/x = y=z.htm"),
        base + QStringLiteral("/page.htm#anchor"),
        base + QStringLiteral("/#start"),
        base + QStringLiteral("/Ünïcødé Ordner/日本語/ファイル.htm"),
        base + QStringLiteral("/R&D;[Section]"),
        base + QStringLiteral("/gone/missing folder"),
        longFolder(base + QStringLiteral("/long"), 1000),
    };
    for (const QString &p : std::as_const(paths))
        if (p.endsWith(QLatin1String(".htm")))
            QVERIFY(writeFile(p, titledPage(QStringLiteral("T"))));
        else if (!p.contains(QLatin1String("/gone/")))
            QVERIFY(QDir().mkpath(p));
    QCOMPARE(paths.last().size(), 1000);

    TPagelensRun run;
    QVERIFY(run.writeSettings(bookmarksSection(paths)));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(run.start({}));
        QVERIFY(run.close());
        QVERIFY(run.exitedCleanly());
        QCOMPARE(bookmarksIn(run.settings()), paths);
    }
}

void TBookmarksE2ETest::overLongEntryIsNeverCut()
{
    // Over the settings file's string limit: the entry cannot be held whole,
    // and a cut copy would name another folder.
    QTemporaryDir dir;
    const QString tooLong = longFolder(dir.path() + QStringLiteral("/long"), 1100);
    const QString atLimit = longFolder(dir.path() + QStringLiteral("/edge"), 1023);
    const QString plain = dir.path();
    TPagelensRun run;
    QVERIFY(run.writeSettings(bookmarksSection({plain, tooLong, atLimit})));
    QVERIFY(run.start({}));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    const QStringList saved = bookmarksIn(run.settings());
    for (const QString &entry : saved)
        QVERIFY2(entry == plain || entry == tooLong || entry == atLimit,
                 qPrintable(QStringLiteral("corrupted entry of %1 characters").arg(entry.size())));
    QVERIFY(saved.contains(plain));
    QVERIFY(saved.contains(atLimit));
    QVERIFY(saved.contains(tooLong));
    QCOMPARE(saved.size(), 3);
}

void TBookmarksE2ETest::menuBookmarksSurviveAndOpen()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Ünï = 1");
    const QString file = folder + QStringLiteral("/doc = ß.htm");
    QVERIFY(writeFile(file, titledPage(QStringLiteral("Bookmarked"))));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/elsewhere/x.htm"), titledPage(QStringLiteral("X"))));

    // With sync on, the start file is selected in the list, so both
    // "Add folder bookmark" and "Add file bookmark" have something to take.
    TPagelensRun run;
    QVERIFY(run.writeSettings("[Common]\nSync=1\n"));
    QVERIFY(run.start({file}));
    QVERIFY2(run.waitCaption(QStringLiteral("Bookmarked - Pagelens")), qPrintable(run.caption()));
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("Down Return")));      // "Add folder bookmark"
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("Down Down Return"))); // "Add file bookmark"
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    QCOMPARE(bookmarksIn(run.settings()), (QStringList{folder, file}));

    // A restart somewhere else: the second bookmark ('&2 ') shows the file.
    QByteArray settings = run.settings();
    settings.replace("LastDir=" + folder.toUtf8(), "LastDir=" + (dir.path() + QStringLiteral("/elsewhere")).toUtf8());
    QVERIFY(run.writeSettings(settings));
    QVERIFY(run.start({}));
    QCOMPARE(run.caption(), QStringLiteral("Pagelens"));
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("2")));
    QVERIFY2(run.waitCaption(QStringLiteral("Bookmarked - Pagelens")), qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    const QByteArray after = run.settings();
    QCOMPARE(bookmarksIn(after), (QStringList{folder, file}));
    QCOMPARE(iniValue(after, QStringLiteral("File"), QStringLiteral("LastDir")), folder);
}

void TBookmarksE2ETest::fileBookmarkWithHashOpens()
{
    // A "#" in a bookmarked file's name is part of the name, not an anchor.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/notes #2/page #3.htm");
    QVERIFY(writeFile(file, titledPage(QStringLiteral("Hash page"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings(bookmarksSection({file})));
    QVERIFY(run.start({}));
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("1")));
    QVERIFY2(run.waitCaption(QStringLiteral("Hash page - Pagelens")), qPrintable(run.caption()));
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    QCOMPARE(bookmarksIn(run.settings()), QStringList{file});
}

// A folder whose name ends with a blank is bookmarked from the menu, stored in
// quotes (the settings file trims blanks around a value) and read back the same.
void TBookmarksE2ETest::folderWithBlanksAtTheEnds()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/trailing blank ");
    QVERIFY(writeFile(folder + QStringLiteral("/page.htm"), titledPage(QStringLiteral("Blank folder"))));
    TPagelensRun run;
    QVERIFY(run.writeSettings("[Common]\nSync=1\n"));
    QVERIFY(run.start({folder + QStringLiteral("/page.htm")}));
    QVERIFY2(run.waitCaption(QStringLiteral("Blank folder - Pagelens")), qPrintable(run.caption()));
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("Down Return"))); // "Add folder bookmark"
    QVERIFY(run.close());
    QVERIFY(run.exitedCleanly());
    const QString stored = QLatin1Char('"') + folder + QLatin1Char('"');
    QCOMPARE(iniValue(run.settings(), QStringLiteral("Bookmarks"), QStringLiteral("Item_0")), stored);

    // Read back at the next start as the folder itself: it opens without
    // "Folder or file not found!" and is written back unchanged.
    QVERIFY(run.start({}));
    QVERIFY(pickFromBookmarkMenu(run, QStringLiteral("1")));
    QStringList messages;
    QVERIFY(run.close(&messages));
    QCOMPARE(messages, QStringList{});
    QVERIFY(run.exitedCleanly());
    QCOMPARE(iniValue(run.settings(), QStringLiteral("Bookmarks"), QStringLiteral("Item_0")), stored);
}

QTEST_MAIN(TBookmarksE2ETest)
#include "tst_BookmarksE2E.moc"
