// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FolderReader.h"

#include "framework/NativeNames.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

struct TFolderReader::TState
{
    std::mutex mutex;
    std::condition_variable ended;
    TqRows pending;
    bool pendingSorted = false;
    bool done = false;
    bool posted = false; // a RecordsReady is on its way
    TFolderScanResult result;
    TScanControl control;
    TFolderReader *receiver = nullptr; // null once abandoned: nothing is posted then
    unsigned generation = 0;
    std::thread thread; // joined or detached by the reader only
};

namespace {

// The reader's generation: deliveries of an abandoned read are dropped.
unsigned nextGeneration()
{
    static std::atomic<unsigned> counter{0};
    return ++counter;
}

} // namespace

TFolderReader::TFolderReader(QObject *parent) : QObject(parent)
{}

TFolderReader::~TFolderReader()
{
    Abandon();
}

void TFolderReader::Start(TRequest request)
{
    Abandon();
    m_request = std::move(request);
    auto state = std::make_shared<TState>();
    state->receiver = this;
    state->generation = nextGeneration();
    m_state = state;
    // Posted under the state's lock, so a reader that abandons the read
    // (taking that lock) is never posted to afterwards.
    auto post = [](TState &s, bool done) {
        if (!s.receiver)
            return;
        TFolderReader *r = s.receiver;
        const unsigned generation = s.generation;
        TState *key = &s;
        QMetaObject::invokeMethod(
            r,
            [r, key, generation, done] {
                if (r->m_state.get() == key && r->m_state->generation == generation)
                    r->deliver(key, done);
            },
            Qt::QueuedConnection);
    };
    state->thread = std::thread([state, request = m_request, post] {
        using Clock = std::chrono::steady_clock;
        auto lastPost = Clock::now();
        TFolderScanOptions options = request.options;
        options.control = &state->control;
        const TRecordSink sink = [&](std::unique_ptr<TqFileData> data) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->pending.push_back(std::move(data));
            const auto now = Clock::now();
            if (!state->posted && now - lastPost >= std::chrono::milliseconds(BatchIntervalMs)) {
                lastPost = now;
                state->posted = true;
                post(*state, false);
            }
        };
        const TFolderScanResult result = request.onlyNames ? ReadEntries(request.folder, request.names, options, sink)
                                                           : ReadFolder(request.folder, options, sink);
        TqRows rest;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            rest.swap(state->pending);
        }
        const bool sort = request.sort && !result.stopped;
        if (sort)
            SortFileData(rest, request.column, request.invert);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Nothing was added meanwhile (the read has ended); the other side
        // may only have taken the empty list.
        state->pending.swap(rest);
        state->pendingSorted = sort;
        state->result = result;
        state->done = true;
        state->ended.notify_all();
        post(*state, true);
    });
}

void TFolderReader::deliver(TState *state, bool done)
{
    if (!done) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->posted = false;
    }
    if (done)
        Q_EMIT Done();
    else
        Q_EMIT RecordsReady();
}

void TFolderReader::Abandon()
{
    if (!m_state)
        return;
    std::shared_ptr<TState> state = std::move(m_state);
    state->control.stop.store(true);
    bool done;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->receiver = nullptr;
        done = state->done;
    }
    if (done)
        state->thread.join(); // it has only to return
    else
        state->thread.detach(); // it may be stuck in a call to a volume that does not answer
}

bool TFolderReader::Running() const
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->done;
}

bool TFolderReader::WaitDone(int ms) const
{
    if (!m_state)
        return true;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_state->done; });
}

TqRows TFolderReader::TakeRecords(bool *sorted)
{
    TqRows out;
    if (sorted)
        *sorted = false;
    if (!m_state)
        return out;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out.swap(m_state->pending);
    if (sorted)
        *sorted = m_state->done && m_state->pendingSorted;
    return out;
}

TFolderScanResult TFolderReader::Result() const
{
    if (!m_state)
        return {};
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->result;
}

int TFolderReader::EntriesSeen() const
{
    return m_state ? m_state->control.entriesSeen.load(std::memory_order_relaxed) : 0;
}

QStringList SubfolderNames(const QString &folder, bool withHidden, int timeoutMs, bool *complete)
{
    struct TNames
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        QStringList names;
        TScanControl control;
    };
    auto shared = std::make_shared<TNames>();
    // Detached: a read stuck in a call to a volume that does not answer must
    // not hold the caller; it ends on its own and adds nothing anyone sees.
    std::thread([shared, folder, withHidden] {
        TFolderScanOptions options;
        options.fileTypes =
            withHidden ? TqFileTypes{ftArchive, ftReadonly, ftHidden} : TqFileTypes{ftArchive, ftReadonly};
        options.displayDirectory = true;
        options.matches = [](const QString &) { return false; }; // files are never folders
        options.control = &shared->control;
        ReadFolder(folder, options, [&shared](std::unique_ptr<TqFileData> d) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->names.append(d->FileName());
        });
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    // A large folder on a slow disk takes its time: only a read that stops
    // moving on for `timeoutMs` is given up.
    std::unique_lock<std::mutex> lock(shared->mutex);
    int seen = -1;
    auto still = std::chrono::steady_clock::now();
    while (!shared->done) {
        shared->ended.wait_for(lock, std::chrono::milliseconds(std::min(timeoutMs, 50)));
        const int now = shared->control.entriesSeen.load(std::memory_order_relaxed);
        if (now != seen) {
            seen = now;
            still = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - still >= std::chrono::milliseconds(timeoutMs)) {
            break;
        }
    }
    if (complete)
        *complete = shared->done;
    shared->control.stop.store(true);
    return shared->names;
}

namespace {

QStringList listSubfolders(const QString &folder, bool withHidden)
{
    const QByteArray native = NativeName(folder);
    CallFolderReadProbe(native, nullptr);
    QStringList names;
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return names;
    const int dfd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const char *raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        if (raw[0] == '.' && !withHidden)
            continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            CallFolderReadProbe(native, raw);
            struct stat st;
            isFolder = ::fstatat(dfd, raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            names.append(NameFromNative(raw, qsizetype(std::strlen(raw))));
    }
    ::closedir(dir);
    return names;
}

using TSubfolderKey = std::pair<QString, bool>;

// Lives on the user-interface thread, the workers' way back there.
class TSubfolderHub : public QObject
{
public:
    using QObject::QObject;
    ~TSubfolderHub() override;
};

} // namespace

// Shared by all reader objects and the workers; never freed, since a worker
// stuck on a dead volume may outlive everything else.
struct TSubfolderReads
{
    std::mutex mutex;
    TSubfolderHub *hub = nullptr;              // null until the first reader, and once gone
    std::map<TSubfolderKey, bool> running;     // the value: read it again when this read ends
    QList<QPointer<TSubfolderReader>> readers; // user-interface thread only

    static TSubfolderReads &get()
    {
        static auto *reads = new TSubfolderReads;
        return *reads;
    }

    // With the mutex held.
    void start(const TSubfolderKey &key)
    {
        running[key] = false;
        std::thread([this, key] {
            QStringList names = listSubfolders(key.first, key.second);
            std::lock_guard<std::mutex> lock(mutex);
            if (!hub) {
                running.erase(key);
                return;
            }
            QMetaObject::invokeMethod(
                hub, [this, key, names = std::move(names)] { finished(key, names); }, Qt::QueuedConnection);
        }).detach();
    }

    // On the user-interface thread.
    void finished(const TSubfolderKey &key, const QStringList &names)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = running.find(key);
            if (it != running.end() && it->second)
                start(key);
            else if (it != running.end())
                running.erase(it);
        }
        const QList<QPointer<TSubfolderReader>> to = readers;
        for (const QPointer<TSubfolderReader> &r : to)
            if (r)
                Q_EMIT r->Ready(key.first, key.second, names);
    }
};

TSubfolderHub::~TSubfolderHub()
{
    TSubfolderReads &reads = TSubfolderReads::get();
    std::lock_guard<std::mutex> lock(reads.mutex);
    reads.hub = nullptr;
}

TSubfolderReader::TSubfolderReader(QObject *parent) : QObject(parent)
{
    TSubfolderReads &reads = TSubfolderReads::get();
    reads.readers.removeAll(QPointer<TSubfolderReader>());
    reads.readers.append(this);
    std::lock_guard<std::mutex> lock(reads.mutex);
    if (!reads.hub && QCoreApplication::instance())
        reads.hub = new TSubfolderHub(QCoreApplication::instance());
}

TSubfolderReader::~TSubfolderReader()
{
    TSubfolderReads::get().readers.removeAll(this);
}

void TSubfolderReader::Read(const QString &folder, bool withHidden)
{
    TSubfolderReads &reads = TSubfolderReads::get();
    std::lock_guard<std::mutex> lock(reads.mutex);
    const TSubfolderKey key{folder, withHidden};
    const auto it = reads.running.find(key);
    if (it != reads.running.end())
        it->second = true; // what changed since it began is read after it
    else if (reads.hub)
        reads.start(key);
}

bool TSubfolderReader::Reading(const QString &folder, bool withHidden)
{
    TSubfolderReads &reads = TSubfolderReads::get();
    std::lock_guard<std::mutex> lock(reads.mutex);
    return reads.running.count({folder, withHidden}) > 0;
}
