// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FolderJournal.h"

#include "framework/NativeNames.h"
#include "framework/Volumes.h"

#include <QSet>

#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the file list's watcher wakes up for, and writes still under way.
constexpr uint32_t JournalMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
                                 | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool eventsAreComplete(const QString &folder)
{
    const QList<TVolume> volumes =
        Volumes::VolumesFromMounts(Volumes::ParseMountInfo(Volumes::CurrentMountTable()), false);
    const int i = Volumes::IndexOfVolumeOfPath(volumes, folder);
    return i < 0 || (volumes[i].type != dtRemote && !volumes[i].fsType.startsWith(QLatin1String("fuse")));
}

} // namespace

TFolderJournal::~TFolderJournal()
{
    Stop();
}

void TFolderJournal::Start(const QString &folder)
{
    Stop();
    m_lost = false;
    m_overflow = false;
    // Decided from the mount table before anything touches the volume: a dead
    // server must not hold the caller.
    if (folder.isEmpty() || !eventsAreComplete(folder))
        return;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_path = NativeName(folder);
    struct stat st;
    if (::inotify_add_watch(m_fd, m_path.constData(), JournalMask) < 0 || ::stat(m_path.constData(), &st) != 0) {
        Stop();
        return;
    }
    m_dev = st.st_dev;
    m_ino = st.st_ino;
}

void TFolderJournal::Stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TFolderJournal::Clear()
{
    drain(nullptr);
    m_overflow = false;
}

bool TFolderJournal::Take(QStringList *names)
{
    if (m_fd < 0)
        return false;
    QStringList found;
    drain(&found);
    // The kernel holds back the watched folder's own deletion while a process
    // sits in it (the folder tree makes ours do so): a folder of that name made
    // anew is another inode, which only a look at the path tells.
    struct stat st;
    if (::stat(m_path.constData(), &st) != 0 || st.st_dev != m_dev || st.st_ino != m_ino)
        m_lost = true;
    const bool complete = !m_lost && !m_overflow;
    m_overflow = false;
    if (!complete)
        return false;
    *names = found;
    return true;
}

void TFolderJournal::drain(QStringList *names)
{
    if (m_fd < 0)
        return;
    QSet<QString> seen;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t off = 0; off < n;) {
            const auto *ev = reinterpret_cast<const struct inotify_event *>(buffer + off);
            off += ssize_t(sizeof(struct inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW)
                m_overflow = true;
            else if (ev->mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF))
                m_lost = true;
            else if (ev->len > 0 && names) {
                const QString name = NameFromNative(ev->name, qsizetype(strnlen(ev->name, ev->len)));
                if (!seen.contains(name)) {
                    seen.insert(name);
                    names->append(name);
                }
            }
        }
    }
}
