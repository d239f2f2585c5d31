// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/qFL.h"
#include "filebrowser/wThread.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TDirWatchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void otherProcessChangesShow_data();
    void otherProcessChangesShow();
    void changesAreGathered();
    void stopFromInsideHandOver();
    void newDirectoryDropsOldFolder();
    void monitorSeesRenameOverSave();
    void monitorIgnoresSubfolders();
    void monitorFilterChoosesChanges_data();
    void monitorFilterChoosesChanges();
    void monitorStopInsideHandOver();
    void monitorMissingFolderStaysInactive();
    void monitorDelayFiresOnce();
    void watchOutlivesTheFolder_data();
    void watchOutlivesTheFolder();
    void refreshRearmsTheWatch();
    void monitorOutlivesTheFolder();

private:
    static void shell(const QString &script)
    {
        QProcess p;
        p.start("/bin/sh", {"-c", script});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
    std::optional<QTemporaryDir> m_dir;
};

namespace {

// A second watch of the same folder that reports only after three times the
// others' wait: once it has seen the change, every watch that was going to
// report it has done so. Tests that assert that nothing came wait for it, not
// for the clock.
class TLateWitness
{
public:
    TLateWitness(const QString &folder, int othersDelay)
    {
        m_monitor.SetFilter({fnFileName, fnDirName, fnLastWrite});
        m_monitor.SetMonitorSubtree(true);
        m_monitor.SetDelayTime(3 * othersDelay);
        m_monitor.SetFolderName(folder);
        m_started = m_monitor.SetActive(true) && m_monitor.Active();
    }
    bool started() const { return m_started; }
    bool waitSeen() { return m_seen.count() > 0 || m_seen.wait(60000); }

private:
    TRxFolderMonitor m_monitor;
    QSignalSpy m_seen{&m_monitor, &TRxFolderMonitor::OnChange};
    bool m_started = false;
};

} // namespace

void TDirWatchTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QFile f(m_dir->filePath("old.htm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TDirWatchTest::otherProcessChangesShow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("appears");
    QTest::addColumn<QString>("vanishes");
    QTest::newRow("created") << "echo x > new.htm"
                             << "new.htm"
                             << "";
    QTest::newRow("renamed") << "mv old.htm moved.htm"
                             << "moved.htm"
                             << "old.htm";
    QTest::newRow("deleted") << "rm old.htm"
                             << ""
                             << "old.htm";
}

void TDirWatchTest::otherProcessChangesShow()
{
    QFETCH(QString, script);
    QFETCH(QString, appears);
    QFETCH(QString, vanishes);
    TQuickFileList list;
    list.SetDirectory(m_dir->path()); // DirWatchEnable starts on
    QVERIFY(list.DirWatchThread() && list.DirWatchThread()->Running());
    QVERIFY(list.IndexOfName("old.htm") >= 0);
    QSignalSpy after(&list, &TQuickFileList::OnDirWatchAfterUpdate);
    shell(QStringLiteral("cd '%1' && %2").arg(m_dir->path(), script));
    // The watch's first hand-over brings the whole change: no refresh, no second look.
    QVERIFY(after.wait(60000));
    QCOMPARE(list.DirWatchThread()->NotifyCount(), 1);
    if (!appears.isEmpty())
        QVERIFY(list.IndexOfName(appears) >= 0);
    if (!vanishes.isEmpty())
        QVERIFY(list.IndexOfName(vanishes) < 0);
}

void TDirWatchTest::changesAreGathered()
{
    TQuickFileList list;
    list.SetDirectory(m_dir->path());
    QSignalSpy after(&list, &TQuickFileList::OnDirWatchAfterUpdate);
    TLateWitness witness(m_dir->path(), list.DirWatchThread()->Delay());
    QVERIFY(witness.started());
    shell(QStringLiteral("cd '%1' && echo 1 > a.htm && echo 2 > a.htm && echo 3 > b.htm").arg(m_dir->path()));
    QVERIFY(after.wait(60000));
    QVERIFY(witness.waitSeen()); // one rescan for the burst, none after it
    QCOMPARE(after.count(), 1);
    QCOMPARE(list.DirWatchThread()->NotifyCount(), 1);
}

void TDirWatchTest::stopFromInsideHandOver()
{
    TQuickFileList list;
    list.SetDirectory(m_dir->path());
    const int delay = list.DirWatchThread()->Delay();
    int calls = 0;
    connect(&list, &TQuickFileList::OnDirWatchBeforeUpdate, this, [&](bool *allow) {
        ++calls;
        list.SetDirWatchEnable(false); // stops the worker that is waiting on us
        *allow = false;
    });
    shell(QStringLiteral("echo x > '%1/c.htm'").arg(m_dir->path()));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 60000);
    QVERIFY(!list.DirWatchEnable());
    TLateWitness witness(m_dir->path(), delay);
    QVERIFY(witness.started());
    shell(QStringLiteral("echo x > '%1/d.htm'").arg(m_dir->path()));
    QVERIFY(witness.waitSeen());
    QCOMPARE(calls, 1);
}

void TDirWatchTest::newDirectoryDropsOldFolder()
{
    QTemporaryDir other;
    TQuickFileList list;
    list.SetDirectory(m_dir->path());
    QSignalSpy before(&list, &TQuickFileList::OnDirWatchBeforeUpdate);
    TLateWitness witness(m_dir->path(), list.DirWatchThread()->Delay());
    QVERIFY(witness.started());
    shell(QStringLiteral("echo x > '%1/e.htm'").arg(m_dir->path()));
    list.SetDirectory(other.path()); // while the change is being gathered
    QVERIFY(witness.waitSeen());
    QCOMPARE(before.count(), 0);
    QCOMPARE(list.ItemCount(), 0);
}

void TDirWatchTest::monitorSeesRenameOverSave()
{
    QTemporaryDir staging; // the editor's new copy is written elsewhere on the volume
    TRxFolderMonitor monitor;
    monitor.SetFilter({fnLastWrite});
    monitor.SetMonitorSubtree(false);
    monitor.SetFolderName(m_dir->path());
    QVERIFY(monitor.SetActive(true));
    QVERIFY(monitor.Active());
    QSignalSpy changed(&monitor, &TRxFolderMonitor::OnChange);
    shell(QStringLiteral("echo new > '%1/doc.htm' && mv '%1/doc.htm' '%2/old.htm'").arg(staging.path(), m_dir->path()));
    QVERIFY(changed.wait(60000));
}

void TDirWatchTest::monitorIgnoresSubfolders()
{
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    TRxFolderMonitor monitor;
    monitor.SetFilter({fnLastWrite});
    monitor.SetMonitorSubtree(false);
    monitor.SetFolderName(m_dir->path());
    QVERIFY(monitor.SetActive(true));
    QSignalSpy changed(&monitor, &TRxFolderMonitor::OnChange);
    TLateWitness witness(m_dir->path(), 100); // the monitor reports at once
    QVERIFY(witness.started());
    shell(QStringLiteral("mkdir '%1/newsub' && echo x > '%1/sub/inner.htm'").arg(m_dir->path()));
    QVERIFY(witness.waitSeen());
    QCOMPARE(changed.count(), 0);
    shell(QStringLiteral("echo x >> '%1/old.htm'").arg(m_dir->path()));
    QVERIFY(changed.wait(60000));
}

void TDirWatchTest::monitorFilterChoosesChanges_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("fires");
    QTest::newRow("file name: new file") << int(fnFileName) << "echo x > new.htm" << true;
    QTest::newRow("file name: renamed file") << int(fnFileName) << "mv old.htm new.htm" << true;
    QTest::newRow("file name: new folder") << int(fnFileName) << "mkdir sub" << false;
    QTest::newRow("folder name: new folder") << int(fnDirName) << "mkdir sub" << true;
    QTest::newRow("folder name: new file") << int(fnDirName) << "echo x > new.htm" << false;
    QTest::newRow("attributes: mode") << int(fnAttributes) << "chmod 600 old.htm" << true;
    QTest::newRow("attributes: new file") << int(fnAttributes) << "mkdir sub" << false;
    QTest::newRow("size: appended") << int(fnSize) << "echo x >> old.htm" << true;
    QTest::newRow("last access: read") << int(fnLastAccess) << "echo x > old.htm && cat old.htm" << true;
    QTest::newRow("creation: new file") << int(fnCreation) << "echo x > new.htm" << true;
    QTest::newRow("creation: removed file") << int(fnCreation) << "rm old.htm" << false;
}

void TDirWatchTest::monitorFilterChoosesChanges()
{
    QFETCH(int, filter);
    QFETCH(QString, script);
    QFETCH(bool, fires);
    TRxFolderMonitor monitor;
    monitor.SetFilter({TFileChangeFilter(filter)});
    monitor.SetMonitorSubtree(false);
    monitor.SetFolderName(m_dir->path());
    QVERIFY(monitor.SetActive(true));
    QSignalSpy changed(&monitor, &TRxFolderMonitor::OnChange);
    TLateWitness witness(m_dir->path(), 100); // the monitor reports at once
    QVERIFY(witness.started());
    shell(QStringLiteral("cd '%1' && %2").arg(m_dir->path(), script));
    if (fires)
        QVERIFY(changed.wait(60000));
    QVERIFY(witness.waitSeen());
    QCOMPARE(changed.count() > 0, fires);
}

void TDirWatchTest::monitorStopInsideHandOver()
{
    auto *monitor = new TRxFolderMonitor;
    monitor->SetFilter({fnLastWrite});
    monitor->SetMonitorSubtree(false);
    monitor->SetFolderName(m_dir->path());
    QVERIFY(monitor->SetActive(true));
    int calls = 0;
    connect(monitor, &TRxFolderMonitor::OnChange, this, [&] {
        ++calls;
        monitor->SetActive(false);
        delete monitor; // the worker is blocked in this very hand-over
        monitor = nullptr;
    });
    shell(QStringLiteral("echo x >> '%1/old.htm'").arg(m_dir->path()));
    QTRY_COMPARE(calls, 1);
    QVERIFY(!monitor);
    // The detached worker ends and frees itself; further changes reach nobody.
    // A second monitor tells when the next change has been delivered.
    TRxFolderMonitor witness;
    witness.SetFilter({fnLastWrite});
    witness.SetMonitorSubtree(false);
    witness.SetFolderName(m_dir->path());
    QVERIFY(witness.SetActive(true));
    QSignalSpy seen(&witness, &TRxFolderMonitor::OnChange);
    shell(QStringLiteral("echo y >> '%1/old.htm'").arg(m_dir->path()));
    QVERIFY(seen.wait(60000));
    QCOMPARE(calls, 1);
}

void TDirWatchTest::monitorMissingFolderStaysInactive()
{
    TRxFolderMonitor monitor;
    monitor.SetFolderName(m_dir->filePath("missing"));
    QVERIFY(monitor.SetActive(true));
    QVERIFY(!monitor.Active());
    // A regular file where a folder is expected is no folder either.
    monitor.SetFolderName(m_dir->filePath("old.htm"));
    QVERIFY(monitor.SetActive(true));
    QVERIFY(!monitor.Active());
}

void TDirWatchTest::monitorDelayFiresOnce()
{
    TRxFolderMonitor monitor;
    monitor.SetFilter({fnLastWrite});
    monitor.SetMonitorSubtree(false);
    monitor.SetDelayTime(300);
    monitor.SetFolderName(m_dir->path());
    QVERIFY(monitor.SetActive(true));
    QSignalSpy changed(&monitor, &TRxFolderMonitor::OnChange);
    TLateWitness witness(m_dir->path(), monitor.DelayTime());
    QVERIFY(witness.started());
    shell(QStringLiteral("echo 1 >> '%1/old.htm'; echo 2 >> '%1/old.htm'").arg(m_dir->path()));
    QVERIFY(changed.wait(60000));
    QVERIFY(witness.waitSeen());
    QCOMPARE(changed.count(), 1);
}

void TDirWatchTest::watchOutlivesTheFolder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("sitInside"); // as the folder tree makes the process do
    QTest::newRow("deleted and made again") << "rm -r docs && mkdir docs && echo x > docs/new.htm" << false;
    QTest::newRow("deleted while the process is in it") << "rm -r docs && mkdir docs && echo x > docs/new.htm" << true;
    QTest::newRow("moved away while the process is in it")
        << "mv docs docs.old && mkdir docs && echo x > docs/new.htm" << true;
    QTest::newRow("moved away, another moved in")
        << "mv docs docs.old && mkdir docs.new && echo x > docs.new/new.htm && mv docs.new docs" << false;
    QTest::newRow("renamed over by a new folder")
        << "mkdir docs.new && echo x > docs.new/new.htm && mv -T docs.new docs" << false;
    QTest::newRow("parent deleted too") << "rm -r ../tree && mkdir -p ../tree/docs && echo x > ../tree/docs/new.htm"
                                        << false;
}

void TDirWatchTest::watchOutlivesTheFolder()
{
    // A generated documentation folder is deleted and written anew: the list
    // must keep following the folder of that name.
    QFETCH(QString, script);
    QFETCH(bool, sitInside);
    const QString docs = m_dir->filePath("tree/docs");
    QVERIFY(QDir().mkpath(docs));
    TQuickFileList list;
    list.SetDirectory(docs);
    QVERIFY(list.DirWatchThread() && list.DirWatchThread()->Running());
    const QString cwd = QDir::currentPath();
    if (sitInside)
        QVERIFY(QDir::setCurrent(docs)); // the folder is then only unlinked, not freed
    shell(QStringLiteral("cd '%1' && %2").arg(m_dir->filePath("tree"), script));
    auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    QTRY_VERIFY_WITH_TIMEOUT(list.IndexOfName("new.htm") >= 0, 60000);
    // Still watched: the next change shows without a refresh.
    shell(QStringLiteral("echo y > '%1/later.htm'").arg(docs));
    QTRY_VERIFY_WITH_TIMEOUT(list.IndexOfName("later.htm") >= 0, 60000);
}

void TDirWatchTest::refreshRearmsTheWatch()
{
    // Shown while missing, the folder cannot be watched; once it exists, the
    // user's refresh starts the watch.
    const QString docs = m_dir->filePath("docs");
    TQuickFileList list;
    list.SetDirectory(docs);
    QVERIFY(list.DirWatchThread() && !list.DirWatchThread()->Running());
    shell(QStringLiteral("mkdir '%1' && echo x > '%1/a.htm'").arg(docs));
    list.RefreshFileList(docs);
    QVERIFY(list.IndexOfName("a.htm") >= 0);
    QVERIFY(list.DirWatchThread()->Running());
    shell(QStringLiteral("echo y > '%1/b.htm'").arg(docs));
    QTRY_VERIFY_WITH_TIMEOUT(list.IndexOfName("b.htm") >= 0, 60000);
}

void TDirWatchTest::monitorOutlivesTheFolder()
{
    const QString docs = m_dir->filePath("docs");
    QVERIFY(QDir().mkpath(docs));
    TRxFolderMonitor monitor;
    monitor.SetFilter({fnLastWrite});
    monitor.SetMonitorSubtree(false);
    monitor.SetFolderName(docs);
    QVERIFY(monitor.SetActive(true));
    QSignalSpy changed(&monitor, &TRxFolderMonitor::OnChange);
    shell(QStringLiteral("rm -r '%1' && mkdir '%1'").arg(docs));
    QVERIFY(monitor.Active());
    // The folder's return counts as a change: the shown page may be new.
    QVERIFY(changed.wait(60000));
    changed.clear();
    shell(QStringLiteral("echo x > '%1/index.htm'").arg(docs));
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 60000);
}

QTEST_MAIN(TDirWatchTest)
#include "tst_DirWatch.moc"
