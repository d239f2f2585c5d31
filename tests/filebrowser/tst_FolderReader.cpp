// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FolderJournal.h"
#include "filebrowser/FolderReader.h"

#include "StuckVolume.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Reading a folder on a worker, and the journal of the names that change in it.
class TFolderReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsSortedOnTheWorker();
    void abandonedWhileStuck();
    void subfoldersOfAStuckVolume();
    void journalNamesTheChanges();

private:
    bool touch(const QString &name) { return QFile(m_dir->filePath(name)).open(QIODevice::WriteOnly); }
    std::optional<QTemporaryDir> m_dir;
};

void TFolderReaderTest::init()
{
    m_dir.emplace();
    for (const char *name : {"c.htm", "a.htm", "b.htm", "d.txt"})
        QVERIFY(touch(name));
}

void TFolderReaderTest::cleanup()
{
    SetFolderReadProbe(nullptr);
    stuckVolume.release();
    QTRY_COMPARE(stuckVolume.waiting.load(), 0);
    m_dir.reset();
}

void TFolderReaderTest::readsSortedOnTheWorker()
{
    TFolderReader reader;
    QSignalSpy done(&reader, &TFolderReader::Done);
    TFolderReader::TRequest request;
    request.folder = m_dir->path();
    request.options.matches = [](const QString &name) { return name.endsWith(".htm"); };
    request.sort = true;
    reader.Start(request);
    QVERIFY(done.wait(60000));
    bool sorted = false;
    const TqRows rows = reader.TakeRecords(&sorted);
    QVERIFY(sorted);
    QStringList names;
    for (const auto &r : rows)
        names << r->Name();
    QCOMPARE(names, (QStringList{"a.htm", "b.htm", "c.htm"}));
    QVERIFY(reader.Result().opened);
    QVERIFY(!reader.Running());
}

void TFolderReaderTest::abandonedWhileStuck()
{
    for (int i = 0; i < 20; ++i)
        QVERIFY(touch(QStringLiteral("n%1.htm").arg(i)));
    stuckVolume.arm(5);
    SetFolderReadProbe(stuckProbe);
    auto reader = std::make_unique<TFolderReader>();
    QSignalSpy done(reader.get(), &TFolderReader::Done);
    TFolderReader::TRequest request;
    request.folder = m_dir->path();
    reader->Start(request);
    QTRY_COMPARE(stuckVolume.waiting.load(), 1);
    QVERIFY(reader->Running());
    QCOMPARE(reader->TakeRecords().size(), size_t(4)); // what it read before it stuck
    // Given up (the user went elsewhere) and destroyed: the worker is left to end.
    reader.reset();
    stuckVolume.release();
    QTRY_COMPARE(stuckVolume.waiting.load(), 0);
    QCOMPARE(done.count(), 0);
}

void TFolderReaderTest::subfoldersOfAStuckVolume()
{
    for (const char *sub : {"s1", "s2", "s3", "s4", ".hidden"})
        QVERIFY(QDir(m_dir->path()).mkdir(sub));
    bool complete = false;
    QStringList names = SubfolderNames(m_dir->path(), false, 5000, &complete);
    names.sort();
    QVERIFY(complete);
    QCOMPARE(names, (QStringList{"s1", "s2", "s3", "s4"})); // no files, nothing hidden
    QCOMPARE(SubfolderNames(m_dir->path(), true).size(), 5);

    stuckVolume.arm(3);
    SetFolderReadProbe(stuckProbe);
    names = SubfolderNames(m_dir->path(), true, 100, &complete);
    QVERIFY(!complete);
    QCOMPARE(names.size(), 2); // the two looked at before the volume stopped answering
}

void TFolderReaderTest::journalNamesTheChanges()
{
    TFolderJournal journal;
    journal.Start(m_dir->path());
    QVERIFY(journal.Following());
    QStringList names;
    QVERIFY(journal.Take(&names));
    QCOMPARE(names, QStringList());
    QVERIFY(touch("new.htm"));
    QVERIFY(QFile::rename(m_dir->filePath("a.htm"), m_dir->filePath("z.htm")));
    QVERIFY(QFile::remove(m_dir->filePath("b.htm")));
    QVERIFY(journal.Take(&names));
    names.sort();
    QCOMPARE(names, (QStringList{"a.htm", "b.htm", "new.htm", "z.htm"}));
    QVERIFY(journal.Take(&names));
    QCOMPARE(names, QStringList());
    // Once the folder itself goes, it cannot tell any more.
    QVERIFY(touch("c.htm"));
    QVERIFY(m_dir->remove());
    QVERIFY(!journal.Take(&names));
    QVERIFY(!journal.Following());
}

QTEST_GUILESS_MAIN(TFolderReaderTest)
#include "tst_FolderReader.moc"
