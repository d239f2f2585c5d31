// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/wThread.h"

#include "framework/NativeNames.h"
#include "framework/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <functional>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

// Lives on the user-interface thread and is owned by its worker, so the
// worker's blocking hand-over always has a living receiver; what it calls
// checks the watcher's generation there.
class TWatchReceiver : public QObject
{
public:
    std::function<void()> fire;
};

class TWatchWorker : public QThread
{
public:
    struct Config
    {
        QString path;
        uint32_t mask = 0; // inotify events to ask for
        bool subtree = false;
        bool fileList = false; // gather changes for `delay`, else one per wake-up
        bool delayed = true;
        int delay = 500;
        bool namesOnly = false; // on volumes without events: the folder's own time is enough
        std::function<bool(uint32_t mask)> relevant;
    };

    explicit TWatchWorker(Config config) : m_config(std::move(config))
    {
        m_receiver = new TWatchReceiver;
        liveWorkers().insert(this);
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }
    ~TWatchWorker() override
    {
        liveWorkers().remove(this);
        delete m_receiver;
        // The thread has ended: nothing else uses the descriptors now.
        if (m_inotify >= 0)
            ::close(m_inotify);
        if (m_event >= 0)
            ::close(m_event);
    }

    TWatchReceiver *receiver() const { return m_receiver; }

    // Opens the descriptors on the calling thread; false with the system's
    // reason when the folder cannot be watched.
    bool prepare(QString *error)
    {
        m_event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_event < 0)
            return fail(error);
        m_path = NativeName(m_config.path);
        m_remote = isRemote(m_path);
        if (m_remote) {
            m_signature = signature();
            return true;
        }
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0)
            return fail(error);
        if (!arm())
            return fail(error);
        if (m_wd < 0) {
            errno = ENOENT; // a watch starts only on a folder that is there
            return fail(error);
        }
        return true;
    }

    // Whether the folder now at the path is the one watched (remote volumes
    // are watched by path, so always).
    bool watches(dev_t device, ino_t inode) const
    {
        return m_remote || (m_armedDevice.load() == quint64(device) && m_armedInode.load() == quint64(inode));
    }

    // From the user-interface thread; returns at once.
    // Out of line: inlined through QPointer, GCC 12 warns falsely about the store.
    __attribute__((noinline)) void requestStop()
    {
        m_stop.store(true);
        const uint64_t one = 1;
        if (m_event >= 0 && ::write(m_event, &one, sizeof one) < 0) {
            // The counter cannot overflow with one write per stop; nothing to do.
        }
    }

    static void reapAll()
    {
        // At exit: the workers were told to stop; let them end before the
        // process does, so nothing is left running or leaked.
        const QSet<TWatchWorker *> workers = liveWorkers();
        for (TWatchWorker *w : workers) {
            w->requestStop();
            if (w->wait(2000))
                delete w;
        }
    }

protected:
    void run() override
    {
        pollfd fds[2] = {{m_event, POLLIN, 0}, {m_inotify, POLLIN, 0}};
        const nfds_t count = m_remote ? 1 : 2;
        bool pending = false;
        QElapsedTimer since;
        QElapsedTimer remoteClock;
        remoteClock.start();
        while (!m_stop.load()) {
            int timeout = -1;
            if (m_remote)
                timeout = int(std::max<qint64>(0, RemotePollMs - remoteClock.elapsed()));
            else if (m_wd < 0 && m_parentWd < 0)
                timeout = RemotePollMs;
            if (pending && m_config.delayed) {
                const int left = int(std::max<qint64>(0, m_config.delay - since.elapsed()));
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
            const int r = ::poll(fds, count, timeout);
            if (r < 0 && errno != EINTR)
                break;
            if (m_stop.load() || (r > 0 && (fds[0].revents & POLLIN)))
                break;
            bool changed = false;
            bool ended = false;
            if (m_remote) {
                if (remoteClock.elapsed() >= RemotePollMs) {
                    remoteClock.restart();
                    const QByteArray now = signature();
                    changed = now != m_signature;
                    m_signature = now;
                }
            } else if (r > 0 && (fds[1].revents & POLLIN)) {
                readEvents(&changed, &ended);
            } else if (r == 0 && m_wd < 0 && m_parentWd < 0) {
                changed = retryArm(); // nothing above could be watched: look again
            }
            if (m_config.fileList) {
                if (changed && !pending) {
                    pending = true;
                    since.start();
                }
                if (pending && (!m_config.delayed || ended || since.elapsed() >= m_config.delay)) {
                    handOver();
                    pending = false;
                }
            } else if (changed) {
                handOver();
            }
        }
    }

private:
    static constexpr int RemotePollMs = 2000;

    static QSet<TWatchWorker *> &liveWorkers()
    {
        static QSet<TWatchWorker *> workers;
        static bool registered = false;
        if (!registered) {
            registered = true;
            qAddPostRoutine(&TWatchWorker::reapAll);
        }
        return workers;
    }

    bool fail(QString *error)
    {
        if (error)
            *error = QCoreApplication::translate("TRxFolderMonitor", "Cannot watch %1: %2")
                         .arg(QDir::toNativeSeparators(m_config.path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    static bool isRemote(const QByteArray &path)
    {
        struct statfs fs;
        if (::statfs(path.constData(), &fs) != 0)
            return false;
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:     // NFS
        case 0x517B:     // SMB
        case 0xFF534D42: // CIFS
        case 0xFE534D42: // SMB2
        case 0x65735546: // FUSE (sshfs and the like)
        case 0x01021997: // 9P
        case 0x5346414F: // AFS
        case 0x73757245: // Coda
            return true;
        default: return false;
        }
    }

    // Names, sizes and times of the folder's entries, for volumes without
    // inotify events.
    QByteArray signature() const
    {
        QByteArray sig;
        const QByteArray path = NativeName(m_config.path);
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            return sig;
        sig.append(reinterpret_cast<const char *>(&st.st_mtim), sizeof st.st_mtim);
        sig.append(reinterpret_cast<const char *>(&st.st_ino), sizeof st.st_ino);
        if (m_config.namesOnly)
            return sig; // a folder's time changes with every name added or removed
        DIR *dir = ::opendir(path.constData());
        if (!dir)
            return sig;
        uint64_t hash = 1469598103934665603ULL;
        auto mix = [&hash](const void *data, size_t n) {
            const auto *p = static_cast<const unsigned char *>(data);
            for (size_t i = 0; i < n; ++i)
                hash = (hash ^ p[i]) * 1099511628211ULL;
        };
        while (struct dirent *e = ::readdir(dir)) {
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            mix(e->d_name, std::strlen(e->d_name));
            mix(&st.st_size, sizeof st.st_size);
            mix(&st.st_mtim, sizeof st.st_mtim);
        }
        ::closedir(dir);
        sig.append(reinterpret_cast<const char *>(&hash), sizeof hash);
        return sig;
    }

    // Watches the folder itself (and its subfolders when asked); false when
    // the folder is not there. Then its nearest existing parent is watched
    // instead, so that the folder is seen coming back.
    bool arm()
    {
        m_wd = ::inotify_add_watch(m_inotify, m_path.constData(), m_config.mask | IN_ONLYDIR);
        if (m_wd < 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return false; // there, but not to be watched (no access, no watches left)
            waitForFolder();
            return true;
        }
        struct stat st;
        if (::stat(m_path.constData(), &st) == 0) {
            m_armedDevice.store(quint64(st.st_dev));
            m_armedInode.store(quint64(st.st_ino));
        }
        // The parent tells when the name goes or is given to another folder:
        // the folder's own IN_DELETE_SELF waits until nobody uses it, and the
        // tree has the process sitting in it.
        const qsizetype slash = m_path.lastIndexOf('/');
        if (slash >= 0 && m_path != "/") {
            m_name = m_path.mid(slash + 1);
            m_parentWd = ::inotify_add_watch(m_inotify, slash == 0 ? "/" : m_path.left(slash).constData(),
                                             IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
        }
        if (m_config.subtree) {
            QDirIterator it(m_config.path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            int count = 0;
            while (it.hasNext() && count < 8192) {
                const QString sub = it.next();
                if (QFileInfo(sub).isSymLink())
                    continue;
                const int wd = ::inotify_add_watch(m_inotify, QFile::encodeName(sub).constData(),
                                                   m_config.mask | IN_ONLYDIR | IN_DONT_FOLLOW);
                if (wd >= 0) {
                    m_subWds.insert(wd);
                    ++count;
                }
            }
        }
        return true;
    }

    // The folder went away (deleted, moved, unmounted): drop its watches and
    // wait on the nearest parent that exists.
    void disarm()
    {
        if (m_wd >= 0)
            ::inotify_rm_watch(m_inotify, m_wd); // after a move the watch would follow the folder
        if (m_parentWd >= 0)
            ::inotify_rm_watch(m_inotify, m_parentWd);
        m_parentWd = -1;
        for (int wd : std::as_const(m_subWds))
            ::inotify_rm_watch(m_inotify, wd);
        m_subWds.clear();
        m_wd = -1;
        m_armedDevice.store(0);
        m_armedInode.store(0);
        if (!arm())
            waitForFolder(); // it may become watchable later
    }

    void waitForFolder()
    {
        m_wd = -1;
        if (m_parentWd >= 0)
            ::inotify_rm_watch(m_inotify, m_parentWd);
        m_parentWd = -1;
        QByteArray up = m_path;
        while (m_parentWd < 0 && up != "/") {
            const qsizetype slash = up.lastIndexOf('/');
            up = slash <= 0 ? QByteArray("/") : up.left(slash);
            m_parentWd =
                ::inotify_add_watch(m_inotify, up.constData(),
                                    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        }
    }

    // Something changed in the parent waited on: true when the folder is back.
    bool retryArm()
    {
        if (m_parentWd >= 0)
            ::inotify_rm_watch(m_inotify, m_parentWd);
        m_parentWd = -1;
        return arm() && m_wd >= 0;
    }

    void readEvents(bool *changed, bool *ended)
    {
        alignas(struct inotify_event) char buffer[16384];
        bool folderGone = false;
        bool parentChanged = false;
        for (;;) {
            const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t off = 0; off < n;) {
                const auto *ev = reinterpret_cast<const struct inotify_event *>(buffer + off);
                off += ssize_t(sizeof(struct inotify_event) + ev->len);
                if (ev->mask & IN_Q_OVERFLOW) {
                    *changed = true;
                } else if (ev->wd == m_parentWd && m_parentWd >= 0) {
                    if (m_wd < 0)
                        parentChanged = true; // waiting: perhaps the folder is back
                    else if (ev->len > 0 && m_name == ev->name) {
                        if (m_config.fileList)
                            *changed = true;
                        folderGone = true; // its name went, or came to another folder
                    }
                } else if (ev->wd == m_wd && m_wd >= 0) {
                    if (ev->mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF)) {
                        // The folder itself went away: for the list that is a
                        // change worth one more rescan; the watch waits for it.
                        if (m_config.fileList)
                            *changed = true;
                        folderGone = true;
                    } else if (!m_config.relevant || m_config.relevant(ev->mask)) {
                        *changed = true;
                    }
                } else if (m_subWds.contains(ev->wd)) {
                    if (ev->mask & IN_IGNORED)
                        m_subWds.remove(ev->wd);
                    else if (!(ev->mask & (IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF))
                             && (!m_config.relevant || m_config.relevant(ev->mask)))
                        *changed = true;
                }
                // Anything else belongs to a watch dropped a moment ago.
            }
        }
        *ended = folderGone;
        if (folderGone) {
            disarm();
            if (m_wd >= 0)
                *changed = true; // replaced at once (renamed over): that is a change too
        } else if (parentChanged && retryArm()) {
            *changed = true; // back again: its entries may all be new
        }
    }

    void handOver()
    {
        if (m_stop.load())
            return;
        TWatchReceiver *r = m_receiver;
        QMetaObject::invokeMethod(
            r,
            [r] {
                if (r->fire)
                    r->fire();
            },
            Qt::BlockingQueuedConnection);
    }

    Config m_config;
    QByteArray m_path;
    TWatchReceiver *m_receiver = nullptr;
    int m_inotify = -1;
    int m_wd = -1;       // the folder's own watch; -1 while it is missing
    int m_parentWd = -1; // the parent; while the folder is missing its nearest existing one
    QByteArray m_name;   // the folder's own name in its parent
    QSet<int> m_subWds;
    std::atomic<quint64> m_armedDevice{0};
    std::atomic<quint64> m_armedInode{0};
    int m_event = -1;
    bool m_remote = false;
    QByteArray m_signature;
    std::atomic<bool> m_stop{false};
};

namespace {

// Starts a watcher's one worker. Its hand-overs reach `deliver` only while the
// watcher lives and its generation is still the one of this start: a stop or
// a restart moves the generation on, and that detaches the worker.
template <typename Watcher>
bool startWorker(Watcher *watcher, TWatchWorker::Config config, unsigned &generation, QPointer<TWatchWorker> &slot,
                 void (Watcher::*deliver)(), QString *error = nullptr)
{
    auto worker = std::make_unique<TWatchWorker>(std::move(config));
    if (!worker->prepare(error))
        return false;
    const unsigned mine = ++generation;
    QPointer<Watcher> self(watcher);
    worker->receiver()->fire = [self, mine, &generation, deliver] {
        if (self && generation == mine) // `generation` lives as long as the watcher
            (self.data()->*deliver)();
    };
    slot = worker.release(); // frees itself when it has ended
    slot->start();
    return true;
}

// Detaches the worker and tells it to end, without waiting for it.
void stopWorker(unsigned &generation, QPointer<TWatchWorker> &slot)
{
    ++generation;
    if (TWatchWorker *worker = slot.data())
        worker->requestStop();
    slot = nullptr;
}

} // namespace

TDirWatchThread::TDirWatchThread(const QString &directory, QObject *parent) : QObject(parent), m_directory(directory)
{}

TDirWatchThread::~TDirWatchThread()
{
    Stop();
}

bool TDirWatchThread::Start()
{
    Stop();
    const QString path = withoutTrailingSlash(m_directory);
    if (path.isEmpty())
        return false;
    TWatchWorker::Config config;
    config.path = path;
    config.mask = WatchMask::LastWrite | WatchMask::FileListExtra | IN_DELETE_SELF | IN_MOVE_SELF;
    config.fileList = true;
    config.delayed = m_delayed;
    config.delay = m_delay;
    return startWorker(this, std::move(config), m_generation, m_worker, &TDirWatchThread::deliver);
}

void TDirWatchThread::Stop()
{
    stopWorker(m_generation, m_worker);
}

bool TDirWatchThread::Running() const
{
    return m_worker != nullptr;
}

void TDirWatchThread::Rearm()
{
    const QString path = withoutTrailingSlash(m_directory);
    struct stat st;
    if (path.isEmpty() || ::stat(NativeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return; // nothing there to watch; a running worker waits for it by itself
    if (TWatchWorker *worker = m_worker.data(); worker && worker->watches(st.st_dev, st.st_ino))
        return;
    Start();
}

void TDirWatchThread::deliver()
{
    ++m_notifyCount;
    Q_EMIT OnNotify(this);
}

TDirNamesWatch::TDirNamesWatch(QObject *parent) : QObject(parent)
{}

TDirNamesWatch::~TDirNamesWatch()
{
    Stop();
}

bool TDirNamesWatch::Watch(const QString &folder)
{
    const QString path = withoutTrailingSlash(folder);
    struct stat st;
    const bool there = !path.isEmpty() && ::stat(NativeName(path).constData(), &st) == 0;
    if (path == m_folder && m_worker && (!there || m_worker->watches(st.st_dev, st.st_ino)))
        return true; // the same folder, watched (or waited for) already
    Stop();
    m_folder = path;
    if (!there)
        return false;
    TWatchWorker::Config config;
    config.path = path;
    config.mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    config.fileList = true; // gathered, and the folder's going is a change
    config.delay = m_delay;
    config.namesOnly = true;
    return startWorker(this, std::move(config), m_generation, m_worker, &TDirNamesWatch::Changed);
}

void TDirNamesWatch::Stop()
{
    stopWorker(m_generation, m_worker);
}

bool TDirNamesWatch::Running() const
{
    return m_worker != nullptr;
}

namespace {

constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// The events the filters ask for, but for the name events of fnFileName and
// fnDirName: whether those count depends on the entry being a folder.
uint32_t changeEventsOf(const TFileChangeFilters &f)
{
    uint32_t events = 0;
    if (f.contains(fnAttributes) || f.contains(fnSecurity))
        events |= IN_ATTRIB;
    if (f.contains(fnSize))
        events |= IN_CLOSE_WRITE | IN_MOVED_TO;
    if (f.contains(fnLastWrite))
        events |= WatchMask::LastWrite;
    if (f.contains(fnLastAccess))
        events |= IN_ACCESS;
    if (f.contains(fnCreation))
        events |= IN_CREATE | IN_MOVED_TO;
    return events;
}

} // namespace

TRxFolderMonitor::TRxFolderMonitor(QObject *parent) : QObject(parent)
{}

TRxFolderMonitor::~TRxFolderMonitor()
{
    stop(); // a pending delay timer is a child: it goes with the monitor, unfired
}

void TRxFolderMonitor::SetFolderName(const QString &folder)
{
    if (folder == m_folderName)
        return;
    m_folderName = folder;
    if (Active())
        start();
}

void TRxFolderMonitor::SetFilter(TFileChangeFilters filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (Active())
        start();
}

void TRxFolderMonitor::SetMonitorSubtree(bool on)
{
    if (on == m_monitorSubtree)
        return;
    m_monitorSubtree = on;
    if (Active())
        start();
}

void TRxFolderMonitor::SetDelayTime(int ms)
{
    m_delayTime = ms;
    if (ms <= 0 && m_delayTimer) {
        delete m_delayTimer;
        m_delayTimer = nullptr;
    }
}

bool TRxFolderMonitor::Active() const
{
    return m_worker != nullptr;
}

bool TRxFolderMonitor::SetActive(bool on)
{
    m_lastError.clear();
    if (!on) {
        stop();
        return true;
    }
    return start();
}

bool TRxFolderMonitor::start()
{
    stop();
    if (m_folderName.isEmpty() || !QFileInfo(m_folderName).isDir())
        return true; // a missing folder is not watched, without a message
    const TFileChangeFilters f = m_filter;
    const uint32_t other = changeEventsOf(f);
    TWatchWorker::Config config;
    config.path = m_folderName;
    config.mask = (f.contains(fnFileName) || f.contains(fnDirName) ? NameEvents : 0) | other;
    config.subtree = m_monitorSubtree;
    config.fileList = false;
    config.relevant = [f, other](uint32_t m) {
        if ((m & NameEvents) && ((m & IN_ISDIR) ? f.contains(fnDirName) : f.contains(fnFileName)))
            return true;
        return (m & other) != 0;
    };
    return startWorker(this, std::move(config), m_generation, m_worker, &TRxFolderMonitor::callback, &m_lastError);
}

void TRxFolderMonitor::stop()
{
    stopWorker(m_generation, m_worker); // a hand-over on its way now does nothing
}

void TRxFolderMonitor::callback()
{
    if (m_delayTime <= 0) {
        Q_EMIT OnChange(this);
        return;
    }
    if (m_delayTimer)
        return; // changes during a pending delay neither restart nor extend it
    m_delayTimer = new QTimer(this);
    m_delayTimer->setSingleShot(true);
    connect(m_delayTimer, &QTimer::timeout, this, [this] {
        m_delayTimer->deleteLater();
        m_delayTimer = nullptr;
        Q_EMIT OnChange(this);
    });
    m_delayTimer->start(m_delayTime);
}
