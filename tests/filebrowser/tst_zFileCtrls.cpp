// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FolderReader.h"
#include "filebrowser/zFileCtrls.h"

#include "StuckVolume.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TVolume vol(const QString &mp, TDriveType type = dtFixed, bool caseInsensitive = false, const QString &label = {})
{
    TVolume v;
    v.mountPoint = mp;
    v.type = type;
    v.caseInsensitive = caseInsensitive;
    v.label = label;
    return v;
}

// A tree whose change-directory call fails for one chosen folder.
class TFailingTree : public TzDirListBox
{
public:
    QString failFor;

protected:
    bool SetProcessFolder(const QString &path) override
    {
        return path != failFor && TzDirListBox::SetProcessFolder(path);
    }
};

// The tree lists subfolders once their read on a worker is done.
bool settled(const TzDirListBox &tree)
{
    return QTest::qWaitFor([&] { return !tree.SubfoldersPending(); }, 60000);
}

// A folder whose read does not get past opening it until the test lets it.
QByteArray heldFolder;
std::atomic<int> heldOpens{0};
void holdFolderOpen(const QByteArray &folder, const char *name)
{
    if (name || folder != heldFolder)
        return;
    ++heldOpens;
    ++stuckVolume.waiting;
    std::unique_lock<std::mutex> lock(stuckVolume.mutex);
    stuckVolume.released.wait(lock, [] { return stuckVolume.open; });
    --stuckVolume.waiting;
}

QStringList texts(const QListWidget &w)
{
    QStringList t;
    for (int i = 0; i < w.count(); ++i)
        t << w.item(i)->text();
    return t;
}

} // namespace

class TzFileCtrlsTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_tmp;
    QString m_root; // canonical temporary folder
    std::shared_ptr<QList<TVolume>> m_volumes;
    QString m_startDir;

    QString path(const QString &rel) const { return m_root + QLatin1Char('/') + rel; }

    void link(TzDirListBox &tree, TzDriveComboBox &drives)
    {
        auto volumes = m_volumes;
        drives.SetVolumeSource([volumes] { return *volumes; });
        drives.SetDirList(&tree);
    }

private Q_SLOTS:
    void initTestCase() { m_startDir = QDir::currentPath(); }
    void cleanupTestCase() { QDir::setCurrent(m_startDir); }

    void init()
    {
        m_tmp.emplace();
        QVERIFY(m_tmp->isValid());
        m_root = QFileInfo(m_tmp->path()).canonicalFilePath();
        QDir d(m_root);
        for (const char *sub : {"a/docs/gamma", "a/docs/alpha", "a/docs/Beta", "a/docs/.hid", "a/docs/README",
                                "stick/DOCS/README", "stick/DOCS/MixedCase", "stick/Other"})
            QVERIFY(d.mkpath(QLatin1String(sub)));
        QFile f(path("a/docs/file.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::link(path("a/docs"), path("link")));
        m_volumes = std::make_shared<QList<TVolume>>(QList<TVolume>{vol("/"), vol(path("a"), dtFixed, false, "Disk A"),
                                                                    vol(path("stick"), dtRemovable, true, "STICK"),
                                                                    vol(path("gone"), dtRemote)});
        QDir::setCurrent(m_root);
    }

    void treeShowsPathAndSortedSubfolders()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QCOMPARE(tree.Directory(), path("a/docs"));
        QVERIFY(settled(tree));
        const QStringList parts = path("a/docs").split('/', Qt::SkipEmptyParts);
        QStringList expected{"/"};
        expected << parts << "alpha"
                 << "Beta"
                 << "gamma"
                 << "README";
        QCOMPARE(texts(tree), expected);
        QCOMPARE(tree.CurrentFolderIndex(), int(parts.size()));
        QCOMPARE(tree.currentRow(), tree.CurrentFolderIndex());
        QCOMPARE(tree.item(0)->data(TzDirListBox::IndentRole).toInt(), 2);
        QCOMPARE(tree.item(tree.CurrentFolderIndex())->data(TzDirListBox::IndentRole).toInt(),
                 4 * int(parts.size()) + 2);
        QCOMPARE(tree.item(tree.count() - 1)->data(TzDirListBox::IndentRole).toInt(), 4 * (int(parts.size()) + 1) + 2);
        QCOMPARE(tree.item(tree.CurrentFolderIndex())->data(TzDirListBox::KindRole).toInt(),
                 int(TzDirListBox::ikCurrentFolder));
        QCOMPARE(tree.item(0)->data(TzDirListBox::KindRole).toInt(), int(TzDirListBox::ikOpenFolder));

        QCOMPARE(tree.ItemPath(0), QStringLiteral("/"));
        QCOMPARE(tree.ItemPath(int(parts.size()) - 1), path("a"));
        QCOMPARE(tree.ItemPath(tree.CurrentFolderIndex()), path("a/docs"));
        QCOMPARE(tree.ItemPath(tree.CurrentFolderIndex() + 2), path("a/docs/Beta"));
        QCOMPARE(tree.ItemPath(tree.count()), QString());

        tree.SetShowHiddenDirs(true);
        tree.SetShowSystemDirs(true);
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        tree.Refresh();
        QCOMPARE(changed.count(), 1);
        QVERIFY(settled(tree));
        QVERIFY(texts(tree).contains(".hid"));
    }

    void rootFolder()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory("/");
        QCOMPARE(tree.Directory(), QStringLiteral("/"));
        QCOMPARE(tree.CurrentFolderIndex(), 0);
        QCOMPARE(tree.item(0)->text(), QStringLiteral("/"));
        QVERIFY(settled(tree));
        QVERIFY(tree.count() > 1);
        QCOMPARE(tree.item(1)->data(TzDirListBox::IndentRole).toInt(), 10);
        QCOMPARE(tree.ItemPath(1), QLatin1Char('/') + tree.item(1)->data(TzDirListBox::NameRole).toString());
    }

    void directoryIsLogicalAndMovesTheProcess()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        tree.ChangeDirectory(path("link"));
        QCOMPARE(tree.Directory(), path("link")); // the link is not resolved
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), path("a/docs"));
        QCOMPARE(changed.count(), 1);
        tree.ChangeDirectory("alpha/../Beta/"); // relative to the tree's folder, cleaned
        QCOMPARE(tree.Directory(), path("link/Beta"));
        tree.ChangeDirectory(path("link/Beta")); // the same folder: nothing
        QCOMPARE(changed.count(), 2);
    }

    void badFoldersGiveTheError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing") << "a/none";
        QTest::newRow("a file") << "a/docs/file.htm";
        QTest::newRow("other letter case on a case-sensitive volume") << "a/DOCS";
        QTest::newRow("inside a vanished volume") << "gone/x";
    }
    void badFoldersGiveTheError()
    {
        QFETCH(QString, target);
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a"));
        const QString cwd = QDir::currentPath();
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        QSignalSpy dirError(&tree, &TzDirListBox::DirError);
        tree.ChangeDirectory(path(target));
        QCOMPARE(dirError.count(), 1);
        QCOMPARE(dirError.at(0).at(0).toString(), path(target));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(tree.Directory(), path("a"));
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(TzDirListBox::DirErrorText(path(target)), QStringLiteral("'%1' is not accessible").arg(path(target)));
    }

    void caseRulesOfTheVolume()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("stick/DOCS"));
        QCOMPARE(drives.Drive(), path("stick"));
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        tree.ChangeDirectory(path("stick/docs")); // the same folder on a case-insensitive volume
        QCOMPARE(changed.count(), 0);
        QVERIFY(settled(tree));
        const QStringList shown = texts(tree);
        QVERIFY(shown.contains("Docs")); // listed in the stick's root: proper-cased
        QVERIFY(shown.contains("Readme"));
        QVERIFY(shown.contains("MixedCase"));
        QCOMPARE(tree.ItemPath(shown.indexOf("Readme")), path("stick/DOCS/README")); // opens the stored name
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        QVERIFY(texts(tree).contains("README")); // case-sensitive: as stored
    }

    void properCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drive text") << "c: [disk1]" << true << "C: [Disk1]";
        QTest::newRow("upper name") << "WINDOWS" << true << "Windows";
        QTest::newRow("mixed name stays") << "Program Files" << true << "Program Files";
        QTest::newRow("case-sensitive volume") << "WINDOWS" << false << "WINDOWS";
    }
    void properCase()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, shown);
        QCOMPARE(TzDirListBox::DisplayName(text, caseInsensitive), shown);
    }

    void driveListFollowsTheTree()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        QCOMPARE(drives.count(), 4);
        QCOMPARE(drives.itemText(1), path("a") + " [Disk A]");
        QCOMPARE(drives.itemText(3), path("gone"));
        QSignalSpy driveChanged(&drives, &TzDriveComboBox::Change);
        tree.ChangeDirectory(path("a/docs"));
        QCOMPARE(drives.Drive(), path("a"));
        QCOMPARE(drives.currentText(), path("a") + " [Disk A]");
        QCOMPARE(driveChanged.count(), 1);
        QCOMPARE(tree.Directory(), path("a/docs"));

        QVERIFY(drives.ChangeDrive(path("stick"))); // choosing a volume enters its mount point
        QCOMPARE(tree.Directory(), path("stick"));
        QCOMPARE(QDir::currentPath(), path("stick"));
    }

    void vanishedVolumeGivesTheDriveError()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a"));
        int asked = 0;
        QStringList reported;
        connect(&tree, &TzDirListBox::DriveError, this, [&](const QString &drive, bool *retry) {
            reported << drive;
            *retry = ++asked < 2; // one retry, then declined
        });
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        QVERIFY(!drives.ChangeDrive(path("gone")));
        QCOMPARE(reported, QStringList({path("gone"), path("gone")}));
        QCOMPARE(tree.Directory(), path("a"));
        QCOMPARE(drives.Drive(), path("a"));
        QCOMPARE(drives.currentText(), path("a") + " [Disk A]");
        QCOMPARE(QDir::currentPath(), path("a"));

        // Unmounted after the list was built: no longer in the mount table.
        m_volumes->removeAt(2);
        asked = 1;
        QVERIFY(!drives.ChangeDrive(path("stick")));
        QCOMPARE(asked, 2);
        QCOMPARE(tree.Directory(), path("a"));
    }

    void failedDriveSwitchStopsTheFolderChange()
    {
        TFailingTree tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        tree.failFor = path("stick"); // the volume cannot be entered, its folder exists
        int asked = 0;
        connect(&tree, &TzDirListBox::DriveError, this, [&](const QString &, bool *retry) {
            ++asked;
            *retry = false;
        });
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        tree.ChangeDirectory(path("stick/DOCS"));
        QCOMPARE(asked, 1);
        QCOMPARE(tree.Directory(), path("a/docs"));
        QCOMPARE(QDir::currentPath(), path("a/docs"));
        QCOMPARE(drives.Drive(), path("a"));
        QCOMPARE(changed.count(), 0);
    }

    void failedFolderChangeRestoresEverything()
    {
        TFailingTree tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        tree.failFor = path("stick/DOCS");
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        tree.ChangeDirectory(path("stick/DOCS"));
        QCOMPARE(tree.Directory(), path("a/docs"));
        QCOMPARE(QDir::currentPath(), path("a/docs"));
        QCOMPARE(drives.Drive(), path("a"));
        QCOMPARE(drives.currentText(), path("a") + " [Disk A]");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(tree.item(tree.CurrentFolderIndex())->text(), QStringLiteral("docs"));
    }

    void dropDownReadsTheVolumesAfresh()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        drives.show();
        QCOMPARE(drives.count(), 4);
        m_volumes->append(vol(path("a/docs/alpha"), dtCDROM, false, "DISC"));
        drives.showPopup();
        QCOMPARE(drives.count(), 5);
        QCOMPARE(drives.itemText(drives.findData(path("a/docs/alpha"), TzDriveComboBox::DriveRole)),
                 path("a/docs/alpha") + " [DISC]");
        drives.hidePopup();
    }

    void openSelectedAndEnter()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        tree.setCurrentRow(tree.CurrentFolderIndex() + 1); // "alpha"
        QTest::keyClick(&tree, Qt::Key_Return);
        QCOMPARE(tree.Directory(), path("a/docs/alpha"));
        tree.setCurrentRow(tree.CurrentFolderIndex() - 1);
        tree.OpenSelected();
        QCOMPARE(tree.Directory(), path("a/docs"));
    }

    void onlyFoldersAreFolders_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("hidden and system shown")
            << true << QStringList{".hid", "alpha", "Beta", "gamma", "linkdir", "README"};
        QTest::newRow("plain") << false << QStringList{"alpha", "Beta", "gamma", "linkdir", "README"};
    }
    void onlyFoldersAreFolders()
    {
        // A FIFO, a socket, a broken link and a link to a file are no folders,
        // whatever is shown; a link to a folder is one.
        QFETCH(bool, showAll);
        QFETCH(QStringList, folders);
        QCOMPARE(::mkfifo(QFile::encodeName(path("a/docs/pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(path("a/nowhere"), path("a/docs/dangling")));
        QVERIFY(QFile::link(path("a/docs/file.htm"), path("a/docs/linkfile")));
        QVERIFY(QFile::link(path("a/docs/alpha"), path("a/docs/linkdir")));
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray sockPath = QFile::encodeName(path("a/docs/sock"));
        QVERIFY(sockPath.size() < qsizetype(sizeof addr.sun_path));
        std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.SetShowHiddenDirs(showAll);
        tree.SetShowSystemDirs(showAll);
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        ::close(sock);
        QCOMPARE(texts(tree).mid(tree.CurrentFolderIndex() + 1), folders);
        QCOMPARE(TzDirListBox::SubfolderNames(path("a/docs"), showAll), folders);
    }

    void folderThatHangsHoldsNothing()
    {
        QVERIFY(QDir().mkpath(path("a/slow/s1")) && QDir().mkpath(path("a/slow/s2")));
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        heldFolder = QFile::encodeName(path("a/slow"));
        heldOpens = 0;
        stuckVolume.arm(0);
        SetFolderReadProbe(holdFolderOpen);
        tree.ChangeDirectory(path("a/slow"));
        QCOMPARE(tree.Directory(), path("a/slow"));
        // The window answers while the folder does not.
        bool posted = false;
        QTimer::singleShot(0, &tree, [&] { posted = true; });
        QTRY_VERIFY_WITH_TIMEOUT(posted, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(stuckVolume.waiting.load(), 1, 60000);
        QVERIFY(tree.SubfoldersPending());
        QCOMPARE(tree.count(), tree.CurrentFolderIndex() + 1); // the path, no subfolders yet
        // Away and back: the folder still hangs, and gets no second reader.
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        QVERIFY(texts(tree).contains("alpha"));
        tree.ChangeDirectory(path("a/slow"));
        QCOMPARE(heldOpens.load(), 1);
        QCOMPARE(stuckVolume.waiting.load(), 1);
        // It answers: its subfolders fill in.
        stuckVolume.release();
        QTRY_COMPARE_WITH_TIMEOUT(texts(tree).mid(tree.CurrentFolderIndex() + 1), (QStringList{"s1", "s2"}), 60000);
        QVERIFY(settled(tree));
        SetFolderReadProbe(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!TSubfolderReader::Reading(path("a/slow"), false), 60000);
    }

    void outsideChangesShowInTheTree()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QTRY_VERIFY(tree.FolderWatch()->Running());
        QVERIFY(settled(tree));
        const int current = tree.CurrentFolderIndex();
        tree.setCurrentRow(current + 3); // "gamma", as the user left it
        QSignalSpy changed(&tree, &TzDirListBox::Change);
        QVERIFY(QDir(path("a/docs")).mkdir("delta"));
        QVERIFY(QFile::link(path("a/docs/Beta"), path("a/docs/epsilon")));
        QVERIFY(QDir(path("a/docs")).rmdir("alpha"));
        const QStringList expected{"Beta", "delta", "epsilon", "gamma", "README"};
        QTRY_COMPARE(texts(tree).mid(current + 1), expected);
        QCOMPARE(tree.currentItem()->text(), QStringLiteral("gamma"));
        QCOMPARE(tree.ItemPath(current + 2), path("a/docs/delta"));
        QCOMPARE(changed.count(), 0); // nothing was navigated
        QCOMPARE(tree.Directory(), path("a/docs"));

        // The highlighted folder goes: the highlight returns to the tree's own folder.
        QVERIFY(QDir(path("a/docs")).rmdir("gamma"));
        QTRY_COMPARE(texts(tree).mid(current + 1), QStringList({"Beta", "delta", "epsilon", "README"}));
        QCOMPARE(tree.currentRow(), current);
    }

    void currentFolderMadeAgain()
    {
        TzDirListBox tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        const int current = tree.CurrentFolderIndex();
        QVERIFY(QDir(path("a/docs")).removeRecursively());
        QTRY_COMPARE(tree.count(), current + 1); // no subfolders left; the path stays
        QVERIFY(QDir().mkpath(path("a/docs/new")));
        QTRY_COMPARE(texts(tree).mid(current + 1), QStringList{"new"});
        QCOMPARE(tree.Directory(), path("a/docs"));
    }

    void highlightStaysOnTheFolderItIsIn_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::newRow("folder gone since it was listed") << true;
        QTest::newRow("folder cannot be entered") << false;
    }
    void highlightStaysOnTheFolderItIsIn()
    {
        QFETCH(bool, vanished);
        TFailingTree tree;
        TzDriveComboBox drives;
        link(tree, drives);
        tree.ChangeDirectory(path("a/docs"));
        QVERIFY(settled(tree));
        QSignalSpy dirError(&tree, &TzDirListBox::DirError);
        tree.setCurrentRow(tree.CurrentFolderIndex() + 1); // "alpha"
        if (vanished)
            QVERIFY(QDir(path("a/docs")).rmdir("alpha"));
        else
            tree.failFor = path("a/docs/alpha");
        QTest::keyClick(&tree, Qt::Key_Return);
        QCOMPARE(dirError.count(), vanished ? 1 : 0);
        QCOMPARE(tree.Directory(), path("a/docs"));
        QCOMPARE(tree.currentRow(), tree.CurrentFolderIndex());
        QCOMPARE(tree.currentItem()->text(), QStringLiteral("docs"));
    }

    void navigationReadsNoMountTable()
    {
        TzDirListBox tree; // the live volume list
        TzDriveComboBox drives;
        drives.SetDirList(&tree);
        tree.ChangeDirectory(path("a"));
        const quint64 reads = Volumes::MountTableReads();
        for (int i = 0; i < 5; ++i) {
            tree.ChangeDirectory(path("a/docs/alpha"));
            tree.ChangeDirectory(path("stick/DOCS"));
            tree.ChangeDirectory(path("a"));
        }
        QCOMPARE(tree.Directory(), path("a"));
        QCOMPARE(Volumes::MountTableReads(), reads);
    }

    void unlinkOnDestruction()
    {
        TzDirListBox tree;
        {
            TzDriveComboBox drives;
            link(tree, drives);
            QCOMPARE(tree.DriveComboBox(), &drives);
        }
        QCOMPARE(tree.DriveComboBox(), nullptr);
        tree.ChangeDirectory(path("stick")); // switches on its own now
        QCOMPARE(tree.Directory(), path("stick"));
    }
};

QTEST_MAIN(TzFileCtrlsTest)
#include "tst_zFileCtrls.moc"
