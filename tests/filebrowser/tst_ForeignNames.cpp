// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileOp.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"
#include "framework/NativeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Names that are no UTF-8 (a Latin-1 name copied from an old disk): listed with
// U+FFFD, in the folder tree too, and renamed, copied and deleted by their bytes.
class TForeignNamesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_startDir = QDir::currentPath(); }
    void cleanupTestCase() { QDir::setCurrent(m_startDir); }
    void init();
    void cleanup();
    void listedAndActedOn_data();
    void listedAndActedOn();
    void folderInTheTree();
    void folderIsWatched();

private:
    QByteArray bytes(const QByteArray &rel) const { return m_base + '/' + rel; }
    bool exists(const QByteArray &rel) const
    {
        struct stat st;
        return ::lstat(bytes(rel).constData(), &st) == 0;
    }
    bool makeFile(const QByteArray &rel)
    {
        const int fd = ::open(bytes(rel).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        return fd >= 0 && ::write(fd, "<p>x</p>", 8) == 8 && ::close(fd) == 0;
    }

    QString m_startDir;
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_base;
};

void TForeignNamesTest::init()
{
    m_dir.emplace();
    m_base = QFile::encodeName(QFileInfo(m_dir->path()).canonicalFilePath());
    QVERIFY(makeFile("caf\xe9.htm") && makeFile("plain.htm"));
    QVERIFY(::mkdir(bytes("sub").constData(), 0755) == 0);
    QVERIFY(::mkdir(bytes("d\xfc"
                          "cher")
                        .constData(),
                    0755)
            == 0);
    QVERIFY(makeFile("d\xfc"
                     "cher/inner.htm"));
}

void TForeignNamesTest::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TForeignNamesTest::listedAndActedOn_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("target");  // relative; empty for a delete
    QTest::addColumn<QByteArray>("remains"); // what the folder holds afterwards
    QTest::addColumn<bool>("sourceStays");
    QTest::newRow("rename to a valid name")
        << int(foRename) << QByteArray("cafe.htm") << QByteArray("cafe.htm") << false;
    QTest::newRow("copy keeps the bytes")
        << int(foCopy) << QByteArray("sub/caf\xe9.htm") << QByteArray("sub/caf\xe9.htm") << true;
    QTest::newRow("move") << int(foMove) << QByteArray("sub/caf\xe9.htm") << QByteArray("sub/caf\xe9.htm") << false;
    QTest::newRow("delete for good") << int(foDelete) << QByteArray() << QByteArray("plain.htm") << false;
}

void TForeignNamesTest::listedAndActedOn()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, remains);
    QFETCH(bool, sourceStays);

    TQuickFileList list;
    list.SetDirWatchEnable(false);
    list.SetMask("*.htm");
    list.SetDirectory(NameFromNative(m_base));
    const int row = list.IndexOfName(NameFromNative(QByteArray("caf\xe9.htm")));
    QVERIFY(row >= 0);
    QCOMPARE(list.Model()->data(list.Model()->index(row, clName), Qt::DisplayRole).toString(),
             QStringLiteral("caf\uFFFD.htm"));
    list.SelectItem(row);
    const QString source = list.SelectedFile(); // a regular file, found by its bytes
    QCOMPARE(NativeName(source), bytes("caf\xe9.htm"));

    TFileOperation op;
    op.SetOperation(TFileOp(operation));
    op.SetFlags(fofNoConfirmation);
    op.SetFilesFromList({source});
    if (!target.isEmpty())
        op.SetFilesToList({NameFromNative(bytes(target))});
    QVERIFY2(op.Execute(), qPrintable(op.Errors().join('\n')));
    QVERIFY(exists(remains));
    QCOMPARE(exists("caf\xe9.htm"), sourceStays);
}

void TForeignNamesTest::folderInTheTree()
{
    TzDirListBox tree;
    tree.SetVolumeSource([] { return QList<TVolume>(); });
    tree.ChangeDirectory(NameFromNative(m_base));
    QVERIFY(QTest::qWaitFor([&] { return !tree.SubfoldersPending(); }, 60000)); // read on a worker
    int row = -1;
    for (int i = tree.CurrentFolderIndex() + 1; i < tree.count(); ++i)
        if (tree.item(i)->text() == QStringLiteral("d\uFFFDcher"))
            row = i;
    QVERIFY(row > 0);
    // Entered by its bytes; the list then shows what is inside.
    tree.ChangeDirectory(tree.ItemPath(row));
    QCOMPARE(NativeName(tree.Directory()), bytes("d\xfc"
                                                 "cher"));
    char here[4096];
    QVERIFY(::getcwd(here, sizeof here));
    QCOMPARE(QByteArray(here), bytes("d\xfc"
                                     "cher"));
    TQuickFileList list;
    list.SetDirWatchEnable(false);
    list.SetDirectory(tree.Directory());
    QCOMPARE(list.ItemCount(), 1);
    list.SelectItem(0);
    QCOMPARE(NativeName(list.SelectedFile()), bytes("d\xfc"
                                                    "cher/inner.htm"));
}

void TForeignNamesTest::folderIsWatched()
{
    // The list follows changes made by others in such a folder, and the tree
    // sees new folders in it.
    const QString folder = NameFromNative(bytes("d\xfc"
                                                "cher"));
    TQuickFileList list;
    list.SetDirectory(folder);
    QVERIFY(list.DirWatchThread() && list.DirWatchThread()->Running());
    TDirNamesWatch names;
    QVERIFY(names.Watch(folder));
    QSignalSpy namesChanged(&names, &TDirNamesWatch::Changed);
    QVERIFY(makeFile("d\xfc"
                     "cher/new\xe9.htm"));
    QVERIFY(::mkdir(bytes("d\xfc"
                          "cher/sub")
                        .constData(),
                    0755)
            == 0);
    QTRY_VERIFY_WITH_TIMEOUT(list.IndexOfName(NameFromNative(QByteArray("new\xe9.htm"))) >= 0, 60000);
    QVERIFY(namesChanged.count() > 0 || namesChanged.wait(60000));
}

QTEST_MAIN(TForeignNamesTest)
#include "tst_ForeignNames.moc"
