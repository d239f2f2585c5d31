// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Volumes.h"

#include "PrivateMounts.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <cstdio>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QByteArray line(const char *mp, const char *type, const char *src, const char *opts = "rw", const char *majmin = "0:50",
                const char *root = "/")
{
    return QByteArray("100 1 ") + majmin + ' ' + root + ' ' + mp + " rw,relatime shared:1 - " + type + ' ' + src + ' '
           + opts + '\n';
}

TMountEntry entry(const QString &mp, const QString &type, const QString &dev = QStringLiteral("/dev/sdz1"),
                  const QString &opts = QStringLiteral("rw"))
{
    TMountEntry m;
    m.mountPoint = mp;
    m.fsType = type;
    m.device = dev;
    m.options = opts;
    m.root = QStringLiteral("/");
    return m;
}

TVolume vol(const QString &mp, TDriveType type = dtFixed, bool ci = false)
{
    TVolume v;
    v.mountPoint = mp;
    v.type = type;
    v.caseInsensitive = ci;
    return v;
}

} // namespace

class TVolumesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesMountInfo()
    {
        const QByteArray text = line("/", "ext4", "/dev/vda", "rw,discard", "254:0")
                                + line("/media/u/My\\040Stick", "vfat", "/dev/sdb1", "rw,shortname=mixed", "8:17")
                                + "garbage line\n"
                                + "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 other:2 - ext3 /dev/root rw\n";
        const QList<TMountEntry> m = Volumes::ParseMountInfo(text);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m[0].mountPoint, QStringLiteral("/"));
        QCOMPARE(m[0].major, 254u);
        QCOMPARE(m[1].mountPoint, QStringLiteral("/media/u/My Stick"));
        QCOMPARE(m[1].fsType, QStringLiteral("vfat"));
        QVERIFY(m[1].options.contains(QStringLiteral("shortname=mixed")));
        QCOMPARE(m[2].mountPoint, QStringLiteral("/mnt/parent"));
        QCOMPARE(m[2].root, QStringLiteral("/mnt1"));
        QCOMPARE(m[2].fsType, QStringLiteral("ext3"));
        QCOMPARE(m[2].device, QStringLiteral("/dev/root"));
    }

    void userMounts_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("listed");
        QTest::newRow("root") << "/"
                              << "ext4"
                              << "/dev/vda" << true;
        QTest::newRow("proc") << "/proc"
                              << "proc"
                              << "proc" << false;
        QTest::newRow("cgroup under sys") << "/sys/fs/cgroup/cpu"
                                          << "cgroup"
                                          << "cgroup" << false;
        QTest::newRow("tmpfs under dev") << "/dev/shm"
                                         << "tmpfs"
                                         << "tmpfs" << false;
        QTest::newRow("tmpfs under run") << "/run/lock"
                                         << "tmpfs"
                                         << "tmpfs" << false;
        QTest::newRow("stick under run/media") << "/run/media/u/X"
                                               << "vfat"
                                               << "/dev/sdb1" << true;
        QTest::newRow("snap image") << "/snap/core/123"
                                    << "squashfs"
                                    << "/dev/loop3" << false;
        QTest::newRow("loop image elsewhere") << "/mnt/img"
                                              << "ext4"
                                              << "/dev/loop0" << false;
        QTest::newRow("tmp ram disk") << "/tmp"
                                      << "tmpfs"
                                      << "tmpfs" << true;
        QTest::newRow("nfs share") << "/mnt/share"
                                   << "nfs4"
                                   << "srv:/export" << true;
        QTest::newRow("autofs trigger") << "/net"
                                        << "autofs"
                                        << "systemd-1" << false;
    }
    void userMounts()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, type);
        QFETCH(QString, device);
        QFETCH(bool, listed);
        QCOMPARE(Volumes::IsUserMount(entry(mountPoint, type, device)), listed);
    }

    void driveTypes_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("removableDevice");
        QTest::addColumn<int>("expected");
        QTest::newRow("ext4 disk") << "/"
                                   << "ext4" << false << int(dtFixed);
        QTest::newRow("removable device") << "/mnt/x"
                                          << "ext4" << true << int(dtRemovable);
        QTest::newRow("under media") << "/media/u/STICK"
                                     << "vfat" << false << int(dtRemovable);
        QTest::newRow("under run/media") << "/run/media/u/S"
                                         << "exfat" << false << int(dtRemovable);
        QTest::newRow("nfs") << "/mnt/n"
                             << "nfs" << false << int(dtRemote);
        QTest::newRow("cifs") << "/mnt/c"
                              << "cifs" << false << int(dtRemote);
        QTest::newRow("sshfs") << "/mnt/s"
                               << "fuse.sshfs" << false << int(dtRemote);
        QTest::newRow("iso9660") << "/media/cd"
                                 << "iso9660" << true << int(dtCDROM);
        QTest::newRow("udf") << "/mnt/dvd"
                             << "udf" << false << int(dtCDROM);
        QTest::newRow("tmpfs") << "/tmp"
                               << "tmpfs" << false << int(dtRamDisk);
        QTest::newRow("ramfs") << "/mnt/r"
                               << "ramfs" << false << int(dtRamDisk);
    }
    void driveTypes()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, type);
        QFETCH(bool, removableDevice);
        QFETCH(int, expected);
        QCOMPARE(int(Volumes::DriveTypeOf(entry(mountPoint, type), removableDevice)), expected);
    }

    void caseRules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("options");
        QTest::addColumn<long>("magic");
        QTest::addColumn<bool>("insensitive");
        QTest::newRow("ext4") << "ext4"
                              << "rw" << 0xEF53L << false;
        QTest::newRow("vfat") << "vfat"
                              << "rw,shortname=mixed" << 0L << true;
        QTest::newRow("msdos magic on fuse") << "fuse.x"
                                             << "rw" << 0x4d44L << true;
        QTest::newRow("exfat") << "exfat"
                               << "rw" << 0L << true;
        QTest::newRow("ntfs3 default") << "ntfs3"
                                       << "rw" << 0L << false;
        QTest::newRow("ntfs3 nocase") << "ntfs3"
                                      << "rw,nocase" << 0L << true;
        QTest::newRow("ntfs-3g plain") << "fuseblk"
                                       << "rw,user_id=0" << 0L << false;
        QTest::newRow("ntfs-3g ignore_case") << "fuseblk"
                                             << "rw,ignore_case" << 0L << true;
        QTest::newRow("nfs") << "nfs4"
                             << "rw" << 0L << false;
        QTest::newRow("unknown type") << ""
                                      << "" << 0L << false;
    }
    void caseRules()
    {
        QFETCH(QString, type);
        QFETCH(QString, options);
        QFETCH(long, magic);
        QFETCH(bool, insensitive);
        QCOMPARE(Volumes::IsCaseInsensitiveFs(type, options, magic), insensitive);
    }

    void laterMountHidesEarlierAndRemoteIsNotRead()
    {
        QList<TMountEntry> m{entry("/", "ext4", "/dev/vda"), entry("/mnt/x", "ext4", "/dev/sdc1"),
                             entry("/mnt/x", "nfs", "srv:/data"), entry("/proc", "proc", "proc")};
        // Names that do not exist: a remote volume is listed without being looked at.
        m[1].mountPoint = m[2].mountPoint = QStringLiteral("/no/such/mount/point");
        const QList<TVolume> v = Volumes::VolumesFromMounts(m, true);
        QCOMPARE(v.size(), 2);
        QCOMPARE(v[1].mountPoint, QStringLiteral("/no/such/mount/point"));
        QCOMPARE(int(v[1].type), int(dtRemote));
        QCOMPARE(v[1].ItemText(), QStringLiteral("/no/such/mount/point srv:/data"));
        QVERIFY(v[1].label.isEmpty());
    }

    void itemText()
    {
        TVolume v = vol(QStringLiteral("/media/u/STICK"), dtRemovable);
        v.label = QStringLiteral("My DATA");
        QCOMPARE(v.ItemText(), QStringLiteral("/media/u/STICK [My DATA]"));
        v.label.clear();
        QCOMPARE(v.ItemText(), QStringLiteral("/media/u/STICK []"));
    }

    void volumeOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mountPoint");
        QTest::newRow("root itself") << "/"
                                     << "/";
        QTest::newRow("plain folder") << "/home/u"
                                      << "/";
        QTest::newRow("mount point") << "/mnt/a"
                                     << "/mnt/a";
        QTest::newRow("inside mount") << "/mnt/a/docs/x.htm"
                                      << "/mnt/a";
        QTest::newRow("name sharing a prefix") << "/mnt/ab/x"
                                               << "/";
        QTest::newRow("nested mount") << "/mnt/a/b/c"
                                      << "/mnt/a/b";
    }
    void volumeOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, mountPoint);
        const QList<TVolume> v{vol("/"), vol("/mnt/a"), vol("/mnt/a/b")};
        const int i = Volumes::IndexOfVolumeOfPath(v, path);
        QVERIFY(i >= 0);
        QCOMPARE(v[i].mountPoint, mountPoint);
    }

    void samePathFollowsTheVolume()
    {
        const QList<TVolume> v{vol("/"), vol("/media/STICK", dtRemovable, true)};
        QVERIFY(Volumes::SamePath("/media/STICK/Docs", "/media/STICK/DOCS", v));
        QVERIFY(!Volumes::SamePath("/home/a.htm", "/home/A.htm", v));
        QVERIFY(!Volumes::SamePath("/media/stick", "/media/STICK", v)); // names on '/'
        QVERIFY(Volumes::SamePath("/home/a", "/home/a", v));
    }

    void probeNeverOpens()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QFile f(dir.filePath("a.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("link")));
        const QList<TVolume> v{vol("/")};
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("sub"), v)), int(pkFolder));
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("link"), v)), int(pkFolder));
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("a.htm"), v)), int(pkFile));
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("pipe"), v)), int(pkOther));
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("gone"), v)), int(pkMissing));
        QCOMPARE(int(Volumes::ProbePath(dir.filePath("a.htm/x"), v)), int(pkMissing));
    }

    void remoteProbeUsesWorker()
    {
        QTemporaryDir dir;
        const QList<TVolume> v{vol("/"), vol(dir.path(), dtRemote)};
        QCOMPARE(int(Volumes::ProbePath(dir.path(), v)), int(pkFolder));
        QVERIFY(Volumes::IsVolumeReady(v[1], v));
        QVERIFY(!Volumes::IsVolumeReady(vol(dir.filePath("x"), dtRemote), v)); // not mounted
    }

    void hangingCallTimesOut()
    {
        // The call blocks until the gate opens, and the gate opens only after
        // RunWithTimeout has returned: returning at all is the timeout.
        auto gate = std::make_shared<QSemaphore>();
        bool timedOut = false;
        const bool r = Volumes::RunWithTimeout(
            [gate] {
                gate->acquire();
                return true;
            },
            200, false, &timedOut);
        QVERIFY(timedOut);
        QVERIFY(!r);
        gate->release(); // the worker ends on its own
        QVERIFY(Volumes::RunWithTimeout([] { return true; }, 2000, false, &timedOut));
        QVERIFY(!timedOut);
    }

    void tableIsReadOnceUntilItChanges()
    {
        QTemporaryDir dir;
        Volumes::CurrentVolumes();
        const quint64 reads = Volumes::MountTableReads();
        for (int i = 0; i < 20; ++i) {
            QVERIFY(Volumes::IndexOfVolumeOfPath(Volumes::CurrentVolumes(), dir.path()) >= 0);
            QVERIFY(Volumes::CurrentMountTable().contains(" / "));
            QCOMPARE(int(Volumes::ProbePath(dir.path())), int(pkFolder));
            QVERIFY(!Volumes::SamePath(dir.path() + "/a", dir.path() + "/A"));
        }
        QCOMPARE(Volumes::MountTableReads(), reads);
    }

    void stuckMountHoldsNoCaller()
    {
        QTemporaryDir dir;
        PRIVATE_MOUNTS_CASE("stuckMount", QStringList{dir.path()});
    }

    void changedTableIsReadAgain()
    {
        QTemporaryDir dir;
        PRIVATE_MOUNTS_CASE("changedTable", QStringList{dir.path()});
    }

    void liveListHoldsRoot()
    {
        const QList<TVolume> v = Volumes::MountedVolumes();
        QVERIFY(Volumes::IndexOfVolumeOfPath(v, QDir::tempPath()) >= 0);
        for (const TVolume &x : v)
            QVERIFY(!x.mountPoint.startsWith(QLatin1String("/proc")));
    }
};

// In a namespace of its own: mounting and unmounting a tmpfs is seen at the
// next look, and only then is the table read again.
static int changedTableCase(const QString &root)
{
    const QString vol = root + "/vol";
    auto listed = [&] { return Volumes::IndexOfVolumeOfPath(Volumes::CurrentVolumes(), vol + "/x"); };
    auto fail = [](const char *what) {
        fprintf(stderr, "failed: %s\n", what);
        return 1;
    };
    if (!QDir().mkpath(vol))
        return fail("fixture");
    const int before = listed();
    if (before >= 0 && Volumes::CurrentVolumes()[before].mountPoint == vol)
        return fail("listed before the mount");
    const quint64 reads = Volumes::MountTableReads();
    if (!privatemounts::mountTmpfs(QFile::encodeName(vol))) {
        fprintf(stderr, "cannot mount a tmpfs: %s\n", strerror(errno));
        return privatemounts::NoNamespace;
    }
    const int i = listed();
    if (i < 0 || Volumes::CurrentVolumes()[i].mountPoint != vol || Volumes::CurrentVolumes()[i].type != dtRamDisk)
        return fail("the new mount is listed");
    if (Volumes::MountTableReads() != reads + 1)
        return fail("read once after the change");
    if (::umount(QFile::encodeName(vol).constData()) != 0)
        return fail("umount");
    const int after = listed();
    if (after >= 0 && Volumes::CurrentVolumes()[after].mountPoint == vol)
        return fail("gone after the unmount");
    return Volumes::MountTableReads() == reads + 2 ? 0 : fail("read once more");
}

// A mount that does not answer: a look at it blocks until released, except on
// the calling thread, where it is only noted (so the old way fails, not hangs).
static QString stuckAt;
static std::atomic<bool> lookedHere{false}, lookedAside{false}, releaseStuck{false};
static void stuckMountProbe(const QString &mountPoint)
{
    if (mountPoint != stuckAt)
        return;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        lookedHere = true;
        return;
    }
    lookedAside = true;
    while (!releaseStuck)
        QThread::yieldCurrentThread();
}

static int stuckMountCase(const QString &root)
{
    stuckAt = root + "/stalled";
    if (!QDir().mkpath(stuckAt))
        return 1;
    Volumes::SetMountLookProbe(stuckMountProbe);
    if (!privatemounts::mountTmpfs(QFile::encodeName(stuckAt))) {
        fprintf(stderr, "cannot mount a tmpfs: %s\n", strerror(errno));
        return privatemounts::NoNamespace;
    }
    // What start-up and every move of the tree ask: answered from the table.
    const QList<TVolume> v = Volumes::CurrentVolumes();
    const int i = Volumes::IndexOfVolumeOfPath(v, stuckAt + "/x");
    int result = 0;
    if (i < 0 || v[i].mountPoint != stuckAt) {
        fprintf(stderr, "failed: the stalled mount is listed\n");
        result = 1;
    }
    if (lookedHere) {
        fprintf(stderr, "failed: the mount point was looked at on the calling thread\n");
        result = 1;
    }
    // A worker looks at it, and holds nobody while it hangs.
    if (!QTest::qWaitFor([] { return lookedAside.load(); }, 60000)) {
        fprintf(stderr, "failed: no worker looked at the mounts\n");
        result = 1;
    }
    releaseStuck = true;
    return result;
}

int main(int argc, char **argv)
{
    if (const int code = privatemounts::runCaseIfChild(
            argc, argv, {{"stuckMount", stuckMountCase}, {"changedTable", changedTableCase}});
        code >= 0)
        return code;
    QCoreApplication app(argc, argv);
    TVolumesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Volumes.moc"
