// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Volumes.h"

#include "framework/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QString decodeMountField(const QByteArray &field)
{
    return QFile::decodeName(Volumes::UnescapeMountField(field));
}

bool hasOption(const QString &options, const QString &name)
{
    const QStringList opts = options.split(QLatin1Char(','));
    return opts.contains(name);
}

QString optionValue(const QString &options, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &o : options.split(QLatin1Char(',')))
        if (o.startsWith(prefix))
            return o.mid(prefix.size());
    return {};
}

bool removableBlockDevice(unsigned major, unsigned minor)
{
    if (major == 0)
        return false; // no block device behind it
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    const QString dev = QFileInfo(link).canonicalFilePath();
    if (dev.isEmpty())
        return false;
    for (const QString &dir : {dev, QFileInfo(dev).path()}) { // a partition asks its disk
        QFile f(dir + QStringLiteral("/removable"));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

TPathKind statKind(const QString &path)
{
    struct stat st;
    if (::stat(NativeName(path).constData(), &st) != 0)
        return pkMissing;
    if (S_ISDIR(st.st_mode))
        return pkFolder;
    if (S_ISREG(st.st_mode))
        return pkFile;
    return pkOther;
}

std::atomic<quint64> g_tableReads{0};

// The mount table behind one descriptor of /proc/self/mountinfo: the kernel
// marks the descriptor with POLLPRI after every change of the table, so a
// poll that does not wait tells whether the text read last is still true.
class TMountTableCache
{
public:
    ~TMountTableCache()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    QByteArray table()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        refresh();
        return m_text;
    }

    // readLocal: local volumes looked at (labels, statfs), by a worker; until
    // it is done, and else, the table only.
    QList<TVolume> volumes(bool readLocal)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        refresh();
        if (readLocal && m_volumes.known)
            return m_volumes.volumes;
        if (readLocal)
            lookAtLocalVolumes();
        if (!m_mounts.known) {
            m_mounts.volumes = Volumes::VolumesFromMounts(Volumes::ParseMountInfo(m_text), false);
            m_mounts.known = true;
        }
        return m_mounts.volumes;
    }

private:
    // With the mutex held. One worker at a time; its result counts only for
    // the table it was given. Detached: it may be stuck for good.
    void lookAtLocalVolumes()
    {
        if (m_looking)
            return;
        m_looking = true;
        std::thread([this, text = m_text] {
            QList<TVolume> looked = Volumes::VolumesFromMounts(Volumes::ParseMountInfo(text), true);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_looking = false;
            if (text == m_text) {
                m_volumes.volumes = std::move(looked);
                m_volumes.known = true;
            }
        }).detach();
    }

    // True when the text was read (again).
    bool refresh()
    {
        if (m_fd < 0) {
            // Opened before the first read: a change in between is reported later.
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            if (m_fd < 0) {
                m_text = Volumes::ReadMountTable(); // no descriptor to ask: read each time
                m_volumes.known = m_mounts.known = false;
                return true;
            }
            return readAll();
        }
        pollfd p{m_fd, POLLPRI, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR)))
            return false;
        return readAll();
    }

    bool readAll()
    {
        QByteArray text;
        char buffer[16384];
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return false;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, n);
        }
        ++g_tableReads;
        m_text = text;
        m_volumes.known = m_mounts.known = false;
        return true;
    }

    struct TList
    {
        QList<TVolume> volumes;
        bool known = false;
    };

    std::mutex m_mutex;
    bool m_looking = false;
    int m_fd = -1;
    QByteArray m_text;
    TList m_volumes;
    TList m_mounts;
};

TMountTableCache &mountTableCache()
{
    static auto *cache = new TMountTableCache; // never freed: its worker may outlive main()
    return *cache;
}

std::atomic<Volumes::TMountLookProbe> mountLookProbe{nullptr};

} // namespace

QString TVolume::ItemText() const
{
    if (type == dtRemote)
        return device.isEmpty() ? mountPoint : mountPoint + QLatin1Char(' ') + device;
    return QStringLiteral("%1 [%2]").arg(mountPoint, label);
}

namespace Volumes {

QByteArray UnescapeMountField(const QByteArray &field)
{
    // The kernel writes blank, tab, newline and backslash as \ooo.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QList<TMountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<TMountEntry> result;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent maj:min root mountpoint options [optional...] - type source superoptions
        const qsizetype dash = f.indexOf("-", 6);
        if (f.size() < 10 || dash < 0 || dash + 3 > f.size())
            continue;
        TMountEntry m;
        const QList<QByteArray> mm = f[2].split(':');
        if (mm.size() == 2) {
            m.major = mm[0].toUInt();
            m.minor = mm[1].toUInt();
        }
        m.root = decodeMountField(f[3]);
        m.mountPoint = decodeMountField(f[4]);
        m.fsType = decodeMountField(f[dash + 1]);
        m.device = decodeMountField(f[dash + 2]);
        m.options = decodeMountField(f[5]);
        if (dash + 3 < f.size())
            m.options += QLatin1Char(',') + decodeMountField(f[dash + 3]);
        if (!m.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        result.append(m);
    }
    return result;
}

QByteArray ReadMountTable()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    ++g_tableReads;
    return f.readAll(); // a proc file: size 0 until read, so readAll, not size()
}

QByteArray CurrentMountTable()
{
    return mountTableCache().table();
}

QList<TVolume> CurrentVolumes()
{
    return mountTableCache().volumes(true);
}

quint64 MountTableReads()
{
    return g_tableReads.load();
}

bool IsPseudoFs(const QString &t)
{
    // Never freed, as the table cache: a look at the volumes may still run at exit.
    static const QSet<QString> &pseudo = *new QSet<QString>{
        "proc",      "sysfs",       "cgroup",      "cgroup2",    "devtmpfs", "devpts",      "securityfs",
        "debugfs",   "tracefs",     "pstore",      "bpf",        "configfs", "fusectl",     "mqueue",
        "hugetlbfs", "autofs",      "binfmt_misc", "rpc_pipefs", "nfsd",     "nsfs",        "efivarfs",
        "selinuxfs", "fuse.portal", "squashfs",    "devfs",      "usbfs",    "xenfs",       "cpuset",
        "rootfs",    "binder",      "fuse.lxcfs",  "sockfs",     "pipefs",   "anon_inodefs"};
    return pseudo.contains(t);
}

bool IsRemoteFs(const QString &t)
{
    static const QSet<QString> &remote = *new QSet<QString>{"nfs",           "nfs4",
                                                            "cifs",          "smb3",
                                                            "smbfs",         "ncpfs",
                                                            "afs",           "ceph",
                                                            "glusterfs",     "9p",
                                                            "davfs",         "coda",
                                                            "lustre",        "gfs2",
                                                            "ocfs2",         "beegfs",
                                                            "orangefs",      "fuse.sshfs",
                                                            "fuse.s3fs",     "fuse.rclone",
                                                            "fuse.davfs2",   "fuse.glusterfs",
                                                            "fuse.cephfs",   "fuse.curlftpfs",
                                                            "fuse.smbnetfs", "fuse.gcsfuse",
                                                            "fuse.juicefs"};
    return remote.contains(t);
}

bool PathIsUnder(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

bool IsUserMount(const TMountEntry &m)
{
    if (IsPseudoFs(m.fsType))
        return false;
    if (m.device.startsWith(QLatin1String("/dev/loop")) || PathIsUnder(m.mountPoint, QStringLiteral("/snap"))
        || PathIsUnder(m.mountPoint, QStringLiteral("/var/lib/snapd")))
        return false;
    for (const char *sys : {"/proc", "/sys", "/dev"})
        if (PathIsUnder(m.mountPoint, QLatin1String(sys)))
            return false;
    if (PathIsUnder(m.mountPoint, QStringLiteral("/run")) && !PathIsUnder(m.mountPoint, QStringLiteral("/run/media")))
        return false;
    return true;
}

TDriveType DriveTypeOf(const TMountEntry &m, bool removableDevice)
{
    const QString &t = m.fsType;
    if (t.isEmpty())
        return dtUnknown;
    if (IsRemoteFs(t))
        return dtRemote;
    if (t == QLatin1String("iso9660") || t == QLatin1String("udf"))
        return dtCDROM;
    if (t == QLatin1String("tmpfs") || t == QLatin1String("ramfs"))
        return dtRamDisk;
    if (removableDevice || PathIsUnder(m.mountPoint, QStringLiteral("/media"))
        || PathIsUnder(m.mountPoint, QStringLiteral("/run/media")))
        return dtRemovable;
    return dtFixed;
}

bool IsCaseInsensitiveFs(const QString &t, const QString &options, long magic)
{
    constexpr long msdosMagic = 0x4d44, exfatMagic = 0x2011BAB0, hfsplusMagic = 0x482b;
    if (magic == msdosMagic || magic == exfatMagic || magic == hfsplusMagic)
        return true;
    if (t == QLatin1String("vfat") || t == QLatin1String("msdos") || t == QLatin1String("umsdos")
        || t == QLatin1String("exfat") || t == QLatin1String("hfsplus") || t == QLatin1String("fuse.exfat"))
        return true;
    if (t == QLatin1String("ntfs3") || t == QLatin1String("cifs") || t == QLatin1String("smb3"))
        return hasOption(options, QStringLiteral("nocase"));
    if (t == QLatin1String("fuseblk") || t == QLatin1String("fuse.ntfs-3g") || t == QLatin1String("fuse.lowntfs-3g"))
        return hasOption(options, QStringLiteral("ignore_case"));
    if (t == QLatin1String("ntfs")) {
        const QString v = optionValue(options, QStringLiteral("case_sensitive"));
        return !(v == QLatin1String("yes") || v == QLatin1String("1") || v == QLatin1String("true"));
    }
    return false;
}

QList<TVolume> VolumesFromMounts(const QList<TMountEntry> &mounts, bool readLocal)
{
    // Later lines mount over earlier ones at the same point.
    QList<TMountEntry> effective;
    for (const TMountEntry &m : mounts) {
        auto same = std::find_if(effective.begin(), effective.end(),
                                 [&](const TMountEntry &e) { return e.mountPoint == m.mountPoint; });
        if (same != effective.end())
            effective.erase(same);
        effective.append(m);
    }
    QList<TVolume> result;
    for (const TMountEntry &m : effective) {
        if (!IsUserMount(m))
            continue;
        TVolume v;
        v.mountPoint = m.mountPoint;
        v.device = m.device;
        v.fsType = m.fsType;
        v.options = m.options;
        const bool remote = IsRemoteFs(m.fsType);
        v.type = DriveTypeOf(m, !remote && readLocal && removableBlockDevice(m.major, m.minor));
        if (v.type == dtUnknown)
            continue;
        long magic = 0;
        if (!remote && readLocal) {
            if (TMountLookProbe probe = mountLookProbe.load())
                probe(m.mountPoint);
            // A file bind-mounted over a file (containers do this) is no volume.
            if (statKind(m.mountPoint) != pkFolder)
                continue;
            struct statfs sf;
            if (::statfs(QFile::encodeName(m.mountPoint).constData(), &sf) == 0)
                magic = long(sf.f_type);
            v.label = QStorageInfo(m.mountPoint).name();
        }
        v.caseInsensitive = IsCaseInsensitiveFs(m.fsType, m.options, magic);
        result.append(v);
    }
    std::sort(result.begin(), result.end(),
              [](const TVolume &a, const TVolume &b) { return a.mountPoint < b.mountPoint; });
    return result;
}

void SetMountLookProbe(TMountLookProbe probe)
{
    mountLookProbe.store(probe);
}

QList<TVolume> MountedVolumes()
{
    return VolumesFromMounts(ParseMountInfo(ReadMountTable()), true);
}

int IndexOfVolumeOfPath(const QList<TVolume> &volumes, const QString &path)
{
    int best = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString &mp = volumes[i].mountPoint;
        if (PathIsUnder(path, mp) && (best < 0 || mp.size() > volumes[best].mountPoint.size()))
            best = i;
    }
    return best;
}

bool RunWithTimeout(const std::function<bool()> &fn, int timeoutMs, bool fallback, bool *timedOut)
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bool result = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, fn] {
        const bool r = fn();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->result = r;
        state->done = true;
        state->cv.notify_all();
    }).detach(); // a call stuck on a dead server must not hold the caller
    std::unique_lock<std::mutex> lock(state->mutex);
    const bool done = state->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->done; });
    if (timedOut)
        *timedOut = !done;
    return done ? state->result : fallback;
}

TPathKind ProbePath(const QString &path, const QList<TVolume> &volumes, int timeoutMs)
{
    if (path.isEmpty())
        return pkMissing;
    const int i = IndexOfVolumeOfPath(volumes, path);
    // FUSE volumes answer through a program, which may hang as a server does.
    if (i < 0 || (volumes[i].type != dtRemote && !volumes[i].fsType.startsWith(QLatin1String("fuse"))))
        return statKind(path);
    auto kind = std::make_shared<std::atomic<int>>(pkMissing);
    bool timedOut = false;
    RunWithTimeout(
        [kind, path] {
            kind->store(statKind(path));
            return true;
        },
        timeoutMs, false, &timedOut);
    return timedOut ? pkTimedOut : TPathKind(kind->load());
}

TPathKind ProbePath(const QString &path)
{
    // Only the mount table is used for this: no volume is looked at.
    return ProbePath(path, mountTableCache().volumes(false));
}

bool IsVolumeReady(const TVolume &volume, const QList<TVolume> &current, int timeoutMs)
{
    const bool mounted = std::any_of(current.begin(), current.end(),
                                     [&](const TVolume &v) { return v.mountPoint == volume.mountPoint; });
    return mounted && ProbePath(volume.mountPoint, current, timeoutMs) == pkFolder;
}

bool PathIsCaseInsensitive(const QString &path, const QList<TVolume> &volumes)
{
    const int i = IndexOfVolumeOfPath(volumes, path);
    return i >= 0 && volumes[i].caseInsensitive;
}

bool SamePath(const QString &a, const QString &b, const QList<TVolume> &volumes)
{
    if (a == b)
        return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    const int ia = IndexOfVolumeOfPath(volumes, a), ib = IndexOfVolumeOfPath(volumes, b);
    return ia >= 0 && ia == ib && volumes[ia].caseInsensitive;
}

bool SamePath(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false; // the common case needs no look at the volumes
    return SamePath(a, b, CurrentVolumes());
}

TVolumeSource DefaultSource()
{
    return [] { return CurrentVolumes(); };
}

} // namespace Volumes
