// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchEngine.h"

#include "framework/NativeNames.h"

#include "framework/MaskSearch.h"
#include "framework/Paths.h"
#include "framework/Volumes.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What a thread does in each turn of a short busy wait.
inline void cpuRelax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

inline void lowerAscii(char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        p[i] = static_cast<char>(unsigned(c - 'A') < 26u ? c + 32 : c);
    }
}

class TFd
{
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Filesystems that only show the kernel's state: walking them is endless or
// pointless (/proc, /sys), and reading their files can block or change things.
bool isPseudoFilesystem(const QByteArray &type)
{
    static const char *const types[] = {
        "proc",        "sysfs",    "cgroup",    "cgroup2",    "devtmpfs", "devpts",          "securityfs", "debugfs",
        "tracefs",     "pstore",   "bpf",       "configfs",   "fusectl",  "mqueue",          "hugetlbfs",  "autofs",
        "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",     "fuse.gvfsd-fuse", "fuse.portal"};
    for (const char *t : types)
        if (type == t)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- TTextFinder

TTextFinder::TTextFinder(const QString &text, bool wholeWords, bool caseSensitive)
    : m_text(text.toUtf8()), m_whole(wholeWords), m_caseSensitive(caseSensitive)
{
    if (!m_caseSensitive)
        lowerAscii(m_text.data(), m_text.size());
    m_skipHoles = !m_text.contains('\0');
    if (!m_text.isEmpty())
        m_buf.resize(std::size_t(BlockSize + m_text.size() + ContextBefore + ContextAfter));
}

bool TTextFinder::FileContainsText(const char *nativePath, const std::atomic<bool> *stop)
{
    if (m_text.isEmpty())
        return false;
    TFd fd(openForReading(nativePath));
    if (fd.get() < 0)
        return false;
    return containsInFile(fd.get(), stop);
}

void TTextFinder::SetTimeReads(bool on)
{
    m_timeReads = on;
    m_blocksRead = on ? blocksRead() : 0;
}

long TTextFinder::blocksRead()
{
    struct rusage usage;
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_inblock : 0;
}

bool TTextFinder::OpenFileContainsText(int fd, const std::atomic<bool> *stop)
{
    return !m_text.isEmpty() && containsInFile(fd, stop);
}

int TTextFinder::openForReading(const char *nativePath)
{
    // Non-blocking, so a file swapped for a FIFO after the listing cannot hang us.
    return ::open(nativePath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool TTextFinder::containsInFile(int fd, const std::atomic<bool> *stop)
{
    const qsizetype len = m_text.size();
    // What one block hands the next: the text's length, so a match that starts
    // in it is tested again with the byte after it known, and the bytes before
    // it that a snippet shows.
    const qsizetype carry = len + ContextBefore;
    m_readWaited = false;
    char *const buf = m_buf.data();
    qsizetype have = 0; // bytes carried over from the previous block
    qsizetype from = 0; // the first position in buf not yet tested
    int prev = -1;      // the byte before buf[0], -1 at the start of the file
    off_t off = 0;      // file offset of the next byte to read
    off_t dataEnd = -1; // where the current data run ends (a hole or the end)
    bool holesAsked = false;
    bool found = false; // a match, in markup, while one in a page's text is looked for
    TMatchContext first;
    m_insideAt0 = TMatchContext::inText;
    auto settle = [&] {
        if (found)
            m_match = std::move(first);
        return found;
    };

    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        qsizetype want = BlockSize;
        if (dataEnd >= 0 && off_t(want) > dataEnd - off)
            want = qsizetype(dataEnd - off);
        ssize_t got = 0;
        if (want > 0) {
            const bool timed = m_timeReads && off == 0;
            const auto before = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
            got = ::pread(fd, buf + have, std::size_t(want), off);
            if (timed && std::chrono::steady_clock::now() - before > DiskWait) {
                // Slow: from the disk, or only a thread that lost its core?
                const long blocks = blocksRead();
                m_readWaited = blocks > m_blocksRead;
                m_blocksRead = blocks;
            }
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return settle(); // unreadable, a folder, or gone: no text (further)
            }
        }
        off += got;
        const qsizetype n = have + got;

        // A large file may be sparse: ask once where its data ends, so holes
        // (zero bytes, which the text does not hold) are skipped, not read.
        if (!holesAsked && got == BlockSize && m_skipHoles) {
            holesAsked = true;
            const off_t hole = ::lseek(fd, off, SEEK_HOLE);
            if (hole >= off)
                dataEnd = hole;
        }
        // A regular file gives fewer bytes than asked only at its end.
        const bool atEof = got < want;
        const bool runDone = dataEnd >= 0 && off >= dataEnd;
        if (n >= len) {
            qsizetype p = searchBuffer(from, n, prev, atEof || runDone);
            // Where the kept bytes begin: a match deep in a long script is no text.
            qsizetype statePos = 0;
            TMatchContext::TInside state = m_insideAt0;
            while (p >= 0) {
                keepContext(fd, p, n, off, atEof, runDone);
                if (!m_pageText)
                    return true;
                const qsizetype begin = std::max<qsizetype>(0, p - ContextBefore);
                state = PageStateAfter(buf, statePos, begin, state);
                statePos = begin;
                m_match.beginsInside = state;
                if (MatchShownAsText(m_match))
                    return true;
                if (!found) {
                    first = m_match;
                    found = true;
                }
                p = p + 1 <= n - len ? searchBuffer(p + 1, n, prev, atEof || runDone) : -1;
            }
        }
        if (atEof)
            return settle();

        if (runDone) {
            if (m_pageText)
                m_insideAt0 = PageStateAfter(buf, 0, n, m_insideAt0);
            const off_t data = ::lseek(fd, off, SEEK_DATA);
            if (data < 0)
                return settle(); // only a hole or nothing is left
            off = data;
            have = 0;
            from = 0;
            prev = 0; // the hole's last byte
            const off_t hole = ::lseek(fd, off, SEEK_HOLE);
            dataEnd = hole > off ? hole : -1;
            continue;
        }
        const qsizetype keep = std::min(n, carry);
        if (m_pageText)
            m_insideAt0 = PageStateAfter(buf, 0, n - keep, m_insideAt0);
        if (n > keep)
            prev = static_cast<unsigned char>(buf[n - keep - 1]);
        std::memmove(buf, buf + n - keep, std::size_t(keep));
        have = keep;
        from = std::max<qsizetype>(0, keep - len);
    }
}

void TTextFinder::keepContext(int fd, qsizetype p, qsizetype n, off_t off, bool atEof, bool runDone)
{
    // buf[0, n) holds the file's bytes from off - n on.
    const char *const buf = m_buf.data();
    const qsizetype len = m_text.size();
    const qsizetype begin = std::max<qsizetype>(0, p - ContextBefore);
    qsizetype end = p + len + ContextAfter;
    qsizetype avail = n;
    // A data run ends at a hole or at the end, which the file's size shows as a hole.
    bool eof = atEof || (runDone && ::lseek(fd, off, SEEK_DATA) < 0);
    if (end > avail && !eof && !runDone) {
        // The match ends near the block's end: read the few bytes after it.
        ssize_t got;
        do
            got = ::pread(fd, m_buf.data() + n, std::size_t(end - n), off);
        while (got < 0 && errno == EINTR);
        if (got >= 0) {
            avail += got;
            eof = got < end - n;
        }
    }
    end = std::min(end, avail);
    m_match.bytes = QByteArray(buf + begin, end - begin);
    m_match.matchStart = p - begin;
    m_match.matchLength = len;
    m_match.fromFileStart = off - off_t(n) + off_t(begin) == 0;
    m_match.toFileEnd = eof && end == avail;
    m_match.beginsInside = TMatchContext::inText;
    // The snippet of a page shows the first match in its text, which may come
    // after one in a tag: it needs the others within these bytes too.
    m_match.laterMatches.clear();
    const unsigned char *const s = reinterpret_cast<const unsigned char *>(buf);
    for (qsizetype q = p + 1; q + len <= end; ++q) {
        if (!matchesAt(s, q))
            continue;
        if (m_whole
            && (TSearchEngine::isWordByte(s[q - 1])
                || (q + len < end ? TSearchEngine::isWordByte(s[q + len]) : !m_match.toFileEnd)))
            continue;
        m_match.laterMatches.append(q - begin);
    }
}

bool TTextFinder::matchesAt(const unsigned char *s, qsizetype p) const
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(m_text.constData());
    const qsizetype len = m_text.size();
    if (m_caseSensitive)
        return std::memcmp(s + p, t, std::size_t(len)) == 0;
    for (qsizetype k = 0; k < len; ++k) {
        const unsigned char c = s[p + k];
        if ((unsigned(c - 'A') < 26u ? c + 32 : c) != t[k])
            return false;
    }
    return true;
}

qsizetype TTextFinder::searchBuffer(qsizetype from, qsizetype n, int prev, bool endKnown) const
{
    const unsigned char *const s = reinterpret_cast<const unsigned char *>(m_buf.data());
    const qsizetype len = m_text.size();
    const qsizetype lastStart = n - len; // the last position a match can start at

    // Returns 1 for a hit, 0 to go on, -1 when the rest is decided by the next block.
    auto judge = [&](qsizetype p) -> int {
        if (!matchesAt(s, p))
            return 0;
        if (!m_whole)
            return 1;
        if (p == lastStart && !endKnown)
            return -1; // the byte after it comes with the next block
        const int before = p > 0 ? s[p - 1] : prev;
        if (before >= 0 && TSearchEngine::isWordByte(static_cast<unsigned char>(before)))
            return 0;
        return p == lastStart || !TSearchEngine::isWordByte(s[p + len]) ? 1 : 0;
    };

    // Candidates are the positions whose first and last bytes match (either
    // case of a letter); the bytes between are compared only there. Without
    // case sensitivity a letter's 0x20 bit is forced on, which turns exactly
    // its capital into it.
    const unsigned char first = static_cast<unsigned char>(m_text[0]);
    const unsigned char last = static_cast<unsigned char>(m_text[len - 1]);
    auto foldMask = [&](unsigned char c) -> unsigned char {
        return !m_caseSensitive && unsigned(c - 'a') < 26u ? 0x20 : 0;
    };
    const unsigned char firstFold = foldMask(first);
    const unsigned char lastFold = foldMask(last);
    qsizetype p = from;
#if defined(__SSE2__)
    const __m128i vFirst = _mm_set1_epi8(char(first));
    const __m128i vLast = _mm_set1_epi8(char(last));
    const __m128i vFirstFold = _mm_set1_epi8(char(firstFold));
    const __m128i vLastFold = _mm_set1_epi8(char(lastFold));
    for (; p + 16 <= lastStart + 1; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p + len - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, vFirstFold), vFirst),
                                          _mm_cmpeq_epi8(_mm_or_si128(b, vLastFold), vLast));
        unsigned bits = unsigned(_mm_movemask_epi8(hit));
        while (bits) {
            const qsizetype at = p + __builtin_ctz(bits);
            const int r = judge(at);
            if (r != 0)
                return r > 0 ? at : -1;
            bits &= bits - 1;
        }
    }
#endif
    for (; p <= lastStart; ++p) {
        if ((s[p] | firstFold) != first || (s[p + len - 1] | lastFold) != last)
            continue;
        const int r = judge(p);
        if (r != 0)
            return r > 0 ? p : -1;
    }
    return -1;
}

// --------------------------------------------------------------- TContentPool

// The content tests of a threaded run. The walk queues each file whose name
// matched in a ring, in walk order; idle workers claim the next queued file and
// test it; the walk reports the settled files from the ring's front, so hits
// come in walk order however the tests overlap. No lock is held anywhere: the
// walk alone moves the front and the back, a claimed file belongs to its worker
// until it is settled, and threads sleep on two 32-bit counters (futexes) that
// are bumped when there is news: m_wake for the workers (files queued, the
// end), m_settled for the walk (a file settled, a worker gone).
// Reading from disk wants many reads in flight, more than there are workers:
// once a read has waited for the disk, each worker that takes a file first
// opens a few of the files queued after it and asks the kernel to read their
// first block ahead, so those reads are under way while it tests its own
// file; the worker that takes such a file later uses the open descriptor.
// From the page cache that would only cost time.
class TSearchEngine::TContentPool
{
public:
    TContentPool(TSearchEngine &engine, int workers);
    ~TContentPool() { shutdown(); }

    // Queues a file, reporting the files settled before it; false once stopped.
    bool add(const QByteArray &nativePath, bool html);
    // Reports the settled files at the front and makes sure a worker is awake
    // for what is queued; false once stopped.
    bool poll();
    // Waits for the queued files and reports them; false once stopped.
    bool finish();
    // Lets the workers end (after the file each is testing) and joins them.
    void shutdown();

private:
    enum : int { jsPending, jsMiss, jsHit };
    struct TJob
    {
        std::atomic<int> state{jsPending};
        std::string path; // native, reused from lap to lap of the ring
        bool html = false;
        TSnippet snippet;
        // The file's index in the run times four plus its opening phase, so a
        // late opener cannot take a slot the ring has reused.
        std::atomic<quint64> ticket{0};
        int fd = -1; // opened ahead, once the phase is opOpened; -1: not (yet)
    };
    enum : quint64 { opQueued, opOpening, opOpened, opTaken };
    static constexpr quint64 Capacity = 4096;
    // Files queued beyond the one it takes that make a worker wake another:
    // waking a sleeping thread for each file costs more than testing it.
    static constexpr quint64 WakeBacklog = 4;
    // Turns a worker waits busily for the next file (some tens of microseconds)
    // before it sleeps, and how many do so at once: the walk queues a file every
    // microsecond or two, a wake costs more than that, and more busy waiters
    // would only take cores from the walk.
    static constexpr int SpinTurns = 2000;
    static constexpr int MaxSpinning = 2;
    // Files opened and read ahead of the workers at most (and so descriptors
    // held), and how many a worker opens before it tests its own.
    static constexpr quint64 OpenAhead = 96;
    static constexpr int OpensPerFile = 4;

    void work();
    // Opens a few of the files queued after `index` and starts reading them.
    void openAhead(quint64 index);
    // The descriptor opened ahead for the file at `index`, -1 when there is none.
    int takeOpened(TJob &job, quint64 index);
    void wakeWorkers(bool all);
    void wakeForBacklog();
    // Waits busily for the file at `index` to be queued; false when it did not come.
    bool spinFor(quint64 index);
    // Reports the front file if it is settled, waiting for it with `wait`:
    // 1 reported, 0 not settled yet, -1 stopped.
    int reportFront(bool wait);

    TSearchEngine &m_engine;
    std::unique_ptr<TJob[]> m_jobs;
    alignas(64) std::atomic<quint64> m_produced{0}; // files queued
    alignas(64) std::atomic<quint64> m_taken{0};    // files claimed by workers
    alignas(64) std::atomic<quint64> m_opened{0};   // files up to which opening ahead was tried
    std::atomic<bool> m_fromDisk{false};            // a read has waited for the disk
    alignas(64) std::atomic<unsigned> m_wake{0};
    std::atomic<bool> m_closed{false}; // nothing more will be queued
    std::atomic<int> m_sleeping{0};    // workers waiting on m_wake
    std::atomic<int> m_spinning{0};    // workers waiting busily
    int m_workers = 0;
    bool m_spin = false; // only with a core for each worker and the walk
    alignas(64) std::atomic<unsigned> m_settled{0};
    quint64 m_next = 0;  // the walk's: files queued
    quint64 m_front = 0; // the walk's: files reported
    std::vector<std::thread> m_threads;
};

TSearchEngine::TContentPool::TContentPool(TSearchEngine &engine, int workers)
    : m_engine(engine),
      m_jobs(new TJob[Capacity]),
      m_fromDisk(engine.m_alwaysOpenAhead),
      m_workers(workers),
      m_spin(workers < QThread::idealThreadCount())
{
    m_threads.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

void TSearchEngine::TContentPool::work()
{
    TTextFinder finder(m_engine.m_params.text, m_engine.m_params.wholeWords, m_engine.m_params.caseSensitive);
    finder.SetTimeReads(true);
    while (!m_engine.stopped()) {
        // Read the counter first: news that comes after this read ends the wait.
        const unsigned seen = m_wake.load(std::memory_order_acquire);
        quint64 index = m_taken.load(std::memory_order_relaxed);
        if (index >= m_produced.load(std::memory_order_acquire)) {
            if (m_closed.load(std::memory_order_acquire))
                break;
            if (spinFor(index))
                continue;
            m_sleeping.fetch_add(1, std::memory_order_seq_cst);
            // Queued meanwhile by a walk that saw nobody asleep: no wake comes.
            if (m_produced.load(std::memory_order_seq_cst) <= index)
                m_wake.wait(seen, std::memory_order_acquire);
            m_sleeping.fetch_sub(1, std::memory_order_relaxed);
            continue;
        }
        if (!m_taken.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel))
            continue;
        // More files wait than this worker takes: it wakes another, so the walk
        // never spends its time on that.
        if (m_produced.load(std::memory_order_relaxed) - index > WakeBacklog
            && m_sleeping.load(std::memory_order_relaxed) > 0)
            wakeWorkers(false);
        TJob &job = m_jobs[index % Capacity];
        if (m_fromDisk.load(std::memory_order_relaxed))
            openAhead(index);
        TFd opened(takeOpened(job, index));
        bool hit = false;
        if (!m_engine.stopped()) {
            if (m_engine.m_readHook)
                m_engine.m_readHook(job.path.c_str());
            finder.SetPageText(job.html);
            hit = opened.get() >= 0 ? finder.OpenFileContainsText(opened.get(), m_engine.m_stop)
                                    : finder.FileContainsText(job.path.c_str(), m_engine.m_stop);
            if (finder.readWaited() && !m_fromDisk.load(std::memory_order_relaxed))
                m_fromDisk.store(true, std::memory_order_relaxed);
            if (hit)
                job.snippet = MakeSnippet(finder.lastMatch(), job.html);
        }
        job.state.store(hit ? jsHit : jsMiss, std::memory_order_release);
        m_settled.fetch_add(1, std::memory_order_release);
        m_settled.notify_one();
    }
    // A walk waiting for a file no worker will test learns of the stop.
    m_settled.fetch_add(1, std::memory_order_release);
    m_settled.notify_one();
}

void TSearchEngine::TContentPool::openAhead(quint64 index)
{
    const quint64 limit = std::min(m_produced.load(std::memory_order_acquire), index + 1 + OpenAhead);
    quint64 next = m_opened.load(std::memory_order_relaxed);
    for (int opens = 0; opens < OpensPerFile && !m_engine.stopped();) {
        if (next <= index) {
            // Behind the workers (the walk is the slower side): skip what they took.
            if (!m_opened.compare_exchange_weak(next, index + 1, std::memory_order_relaxed))
                continue;
            next = index + 1;
        }
        if (next >= limit)
            return;
        if (!m_opened.compare_exchange_weak(next, next + 1, std::memory_order_relaxed))
            continue;
        TJob &job = m_jobs[next % Capacity];
        quint64 expected = next * 4 + opQueued;
        const quint64 mine = next++;
        if (!job.ticket.compare_exchange_strong(expected, mine * 4 + opOpening, std::memory_order_acquire))
            continue; // its worker was quicker
        const int fd = TTextFinder::openForReading(job.path.c_str());
        // Reading starts now, without waiting; the rest of a large file comes
        // with the reads' own read-ahead, so an early match wastes little.
        if (fd >= 0)
            ::posix_fadvise(fd, 0, off_t(TTextFinder::BlockSize), POSIX_FADV_WILLNEED);
        job.fd = fd;
        job.ticket.store(mine * 4 + opOpened, std::memory_order_release);
        job.ticket.notify_all();
        ++opens;
    }
}

int TSearchEngine::TContentPool::takeOpened(TJob &job, quint64 index)
{
    quint64 expected = index * 4 + opQueued;
    if (job.ticket.compare_exchange_strong(expected, index * 4 + opTaken, std::memory_order_acquire))
        return -1; // nobody opened it ahead
    while (expected == index * 4 + opOpening) {
        job.ticket.wait(expected, std::memory_order_acquire); // the open under way
        expected = job.ticket.load(std::memory_order_acquire);
    }
    const int fd = job.fd;
    job.fd = -1;
    return fd; // -1 when opening failed: the worker tries itself
}

bool TSearchEngine::TContentPool::spinFor(quint64 index)
{
    if (!m_spin)
        return false;
    if (m_spinning.fetch_add(1, std::memory_order_relaxed) >= MaxSpinning) {
        m_spinning.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    int turns = 0;
    while (turns < SpinTurns && m_produced.load(std::memory_order_acquire) <= index
           && !m_closed.load(std::memory_order_relaxed) && !m_engine.stopped()) {
        cpuRelax();
        ++turns;
    }
    m_spinning.fetch_sub(1, std::memory_order_relaxed);
    return turns < SpinTurns;
}

void TSearchEngine::TContentPool::wakeWorkers(bool all)
{
    m_wake.fetch_add(1, std::memory_order_release);
    if (all)
        m_wake.notify_all();
    else
        m_wake.notify_one(); // one more file: one worker
}

bool TSearchEngine::TContentPool::add(const QByteArray &nativePath, bool html)
{
    while (m_next - m_front >= Capacity)
        if (reportFront(true) < 0)
            return false;
    TJob &job = m_jobs[m_next % Capacity];
    job.path.assign(nativePath.constData(), std::size_t(nativePath.size()));
    job.html = html;
    job.snippet = TSnippet();
    job.state.store(jsPending, std::memory_order_relaxed);
    job.ticket.store(m_next * 4 + opQueued, std::memory_order_relaxed);
    m_produced.store(++m_next, std::memory_order_seq_cst); // against m_sleeping: see work()
    wakeForBacklog();
    while (m_front < m_next && reportFront(false) > 0) {
    }
    return !m_engine.stopped();
}

void TSearchEngine::TContentPool::wakeForBacklog()
{
    // Awake workers take what is queued and wake others as it grows; only a
    // pool that sleeps whole needs the walk to wake it.
    if (m_sleeping.load(std::memory_order_seq_cst) == m_workers && m_taken.load(std::memory_order_relaxed) < m_next)
        wakeWorkers(false);
}

bool TSearchEngine::TContentPool::poll()
{
    wakeForBacklog();
    while (m_front < m_next && reportFront(false) > 0) {
    }
    return !m_engine.stopped();
}

int TSearchEngine::TContentPool::reportFront(bool wait)
{
    TJob &job = m_jobs[m_front % Capacity];
    int state;
    for (;;) {
        const unsigned seen = m_settled.load(std::memory_order_acquire);
        state = job.state.load(std::memory_order_acquire);
        if (state != jsPending)
            break;
        if (m_engine.stopped())
            return -1;
        if (!wait)
            return 0;
        if (m_taken.load(std::memory_order_relaxed) < m_next)
            wakeWorkers(true); // no file may wait for a sleeping worker
        m_settled.wait(seen, std::memory_order_acquire);
    }
    ++m_front;
    return m_engine.report(job.path.data(), qsizetype(job.path.size()), state == jsHit, std::move(job.snippet)) ? 1
                                                                                                                : -1;
}

bool TSearchEngine::TContentPool::finish()
{
    m_closed.store(true, std::memory_order_release);
    wakeWorkers(true);
    while (m_front < m_next)
        if (reportFront(true) < 0)
            return false;
    return true;
}

void TSearchEngine::TContentPool::shutdown()
{
    if (m_threads.empty())
        return;
    m_closed.store(true, std::memory_order_release);
    wakeWorkers(true);
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
    // Files opened ahead that a stop left untested.
    for (quint64 i = 0; i < Capacity; ++i)
        if (m_jobs[i].fd >= 0) {
            ::close(m_jobs[i].fd);
            m_jobs[i].fd = -1;
        }
}

// ------------------------------------------------------------- TWalkAhead

// One folder's listing. Its place in walk order is the path of folder indices
// from the start folder, so comparing places compares walk order.
struct TSearchEngine::TListing
{
    enum : int { lsQueued, lsListing, lsDone };
    QByteArray path;      // native, ending in "/"
    std::vector<int> key; // its place in walk order
    QByteArray names;     // the entries' names, one after another
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<TListing>> folders; // one per folder entry, in order; null: not entered
    std::atomic<int> state{lsQueued};
    bool madeAhead = false; // by a lister: counts against the limit until the walk is done with it
};

// Listers that read folders ahead of the walk, the earliest in walk order
// first, never more than AheadLimit listings ahead of it. The walk takes a
// listing no lister has begun itself, so it never waits on an idle queue.
class TSearchEngine::TWalkAhead
{
public:
    TWalkAhead(TSearchEngine &engine, int listers) : m_engine(engine)
    {
        for (int i = 0; i < listers; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~TWalkAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // The listing, made now by the walk or waited for.
    void obtain(TListing &listing)
    {
        int queued = TListing::lsQueued;
        if (listing.state.compare_exchange_strong(queued, TListing::lsListing, std::memory_order_acq_rel)) {
            m_engine.ListFolder(listing);
            queue(listing);
            listing.state.store(TListing::lsDone, std::memory_order_release);
        } else {
            for (int st = queued; st != TListing::lsDone; st = listing.state.load(std::memory_order_acquire))
                listing.state.wait(st, std::memory_order_acquire);
        }
    }
    // The walk is done with a listing made ahead.
    void consumed()
    {
        if (m_threads.empty())
            return;
        if (m_ahead.fetch_sub(1, std::memory_order_relaxed) == AheadLimit)
            m_ready.notify_one();
    }

private:
    static constexpr int AheadLimit = 4096;
    struct TEarlier
    {
        bool operator()(const std::shared_ptr<TListing> &a, const std::shared_ptr<TListing> &b) const
        {
            return a->key < b->key;
        }
    };

    void queue(const TListing &listing)
    {
        if (m_threads.empty())
            return;
        {
            std::lock_guard lock(m_mutex);
            for (const auto &folder : listing.folders)
                if (folder)
                    m_queue.insert(folder);
        }
        m_ready.notify_all();
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<TListing> next;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] {
                    return m_closed || m_engine.stopped()
                           || (!m_queue.empty() && m_ahead.load(std::memory_order_relaxed) < AheadLimit);
                });
                if (m_closed || m_engine.stopped())
                    return;
                next = *m_queue.begin();
                m_queue.erase(m_queue.begin());
            }
            int queued = TListing::lsQueued;
            if (!next->state.compare_exchange_strong(queued, TListing::lsListing, std::memory_order_acq_rel))
                continue; // the walk took it
            m_engine.ListFolder(*next);
            next->madeAhead = true;
            m_ahead.fetch_add(1, std::memory_order_relaxed);
            queue(*next);
            next->state.store(TListing::lsDone, std::memory_order_release);
            next->state.notify_all();
        }
    }

    TSearchEngine &m_engine;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::multiset<std::shared_ptr<TListing>, TEarlier> m_queue;
    std::atomic<int> m_ahead{0}; // listings made ahead, not yet consumed
    bool m_closed = false;
    std::vector<std::thread> m_threads;
};

// -------------------------------------------------------------- TSearchEngine

TSearchEngine::TSearchEngine(const TSearchParams &params, const std::atomic<bool> *stop)
    : m_params(params), m_stop(stop), m_finder(params.text, params.wholeWords, params.caseSensitive)
{}

TSearchEngine::~TSearchEngine() = default;

QString TSearchEngine::startFolderFor(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    QString folder = typed;
    if (!QDir::isAbsolutePath(folder))
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    return withTrailingSlash(folder);
}

int TSearchEngine::DefaultThreadCount()
{
    // Beyond two cores the walk keeps one for itself.
    const int cores = std::max(1, QThread::idealThreadCount());
    return cores <= 2 ? cores : std::min(cores - 1, MaxThreads);
}

int TSearchEngine::RunSearch()
{
    m_hits = 0;
    m_searched = 0;
    m_threadCount = 1;
    const QString start = startFolderFor(m_params.startFolder);
    if (start.isEmpty())
        return -1;
    const QByteArray native = NativeName(start);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;

    ParseMasks(m_params.maskText, m_masks, true, false);
    m_asciiMasks.clear();
    m_masksAscii = true;
    for (const QString &mask : std::as_const(m_masks)) {
        for (QChar c : mask)
            m_masksAscii = m_masksAscii && c.unicode() < 0x80;
        m_asciiMasks.push_back(mask.toLatin1());
    }
    collectPseudoMounts(start);

    m_start = start;
    m_startNativeLength = native.size();
    m_path = native;
    m_path.reserve(4096);
    if (!m_finder.isEmpty()) {
        const int threads = m_params.threads > 0 ? m_params.threads : DefaultThreadCount();
        if (threads > 1) {
            m_pool = std::make_unique<TContentPool>(*this, threads);
            m_threadCount = threads;
        }
    }
    {
        // Listers: as many as read contents, at most one per core besides the walk.
        const int listers = m_params.threads > 0 ? m_params.threads : DefaultThreadCount();
        m_ahead = std::make_unique<TWalkAhead>(*this, listers > 1 ? listers : 0);
        TListing root;
        root.path = withTrailingSlash(native);
        SearchFolder(start, root);
        m_ahead.reset(); // joins the listers
    }
    if (m_pool) {
        if (!stopped())
            m_pool->finish();
        m_pool.reset(); // joins the workers
    }
    return m_hits;
}

bool TSearchEngine::report(const char *nativePath, qsizetype length, bool hit, TSnippet &&snippet)
{
    if (stopped())
        return false;
    ++m_searched;
    if (hit) {
        ++m_hits;
        const QString path = m_start + NameFromNative(nativePath + m_startNativeLength, length - m_startNativeLength);
        if (m_onResult)
            m_onResult(TSearchHit{path, std::move(snippet)});
        else if (m_onHit)
            m_onHit(path);
    }
    return !stopped();
}

void TSearchEngine::collectPseudoMounts(const QString &start)
{
    m_pseudoFolders.clear();
    char resolved[PATH_MAX];
    if (!::realpath(NativeName(start).constData(), resolved))
        return;
    const QByteArray real = withTrailingSlash(QByteArray(resolved));
    const QByteArray logical = NativeName(start);
    for (const QByteArray &line : Volumes::ReadMountTable().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        if (!isPseudoFilesystem(fields[dash + 1]))
            continue;
        const QByteArray point = Volumes::UnescapeMountField(fields[4]);
        // Only mounts strictly below the start folder: a search started on a
        // pseudo filesystem searches it.
        if (point.size() < real.size() || !point.startsWith(real))
            continue;
        m_pseudoFolders.insert(logical + point.mid(real.size()) + '/');
    }
}

bool TSearchEngine::nameMatches(const char *name, int length) const
{
    if (m_masksAscii && length < 256) {
        char lowered[256];
        bool ascii = true;
        for (int i = 0; i < length && ascii; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            ascii = c < 0x80;
            lowered[i] = static_cast<char>(unsigned(c - 'A') < 26u ? c + 32 : c);
        }
        if (ascii) {
            for (const QByteArray &mask : m_asciiMasks)
                if (MaskMatch::matchMask(lowered, qsizetype(length), mask.constData(), mask.size(), true))
                    return true;
            return false;
        }
    }
    return MatchesMasks(QString::fromUtf8(name, length), m_masks, true, false);
}

void TSearchEngine::ListFolder(TListing &listing) const
{
    // One listing; the entry's type comes from it, and only symbolic links (and
    // filesystems that give no type) cost a status call. The listing is read
    // whole and closed first, so deep trees hold no descriptors open.
    DIR *dir = ::opendir(listing.path.constData());
    if (!dir)
        return; // cannot be listed: contributes nothing
    const int dfd = ::dirfd(dir);
    while (const dirent *de = ::readdir(dir)) {
        if (stopped())
            break; // a folder of a million entries ends at once too
        const char *name = de->d_name;
        if (name[0] == '.')
            continue; // hidden entries, "." and ".."
        bool isFolder = false;
        unsigned char type = de->d_type;
        struct stat st;
        if (type == DT_UNKNOWN) {
            if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(st.st_mode)   ? DT_REG
                   : S_ISDIR(st.st_mode) ? DT_DIR
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            isFolder = false;
        } else if (type == DT_DIR) {
            isFolder = true;
        } else if (type == DT_LNK) {
            // A link to a file is that file; a link to a folder is not followed
            // (no loops); a dangling link or one to a FIFO or device is skipped.
            if (::fstatat(dfd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        } else {
            continue; // FIFOs, sockets and devices are never opened
        }
        const int length = int(std::strlen(name));
        if (!isFolder && !nameMatches(name, length))
            continue;
        if (isFolder) {
            QByteArray path = listing.path;
            path.append(name, length).append('/');
            std::shared_ptr<TListing> folder;
            if (!m_pseudoFolders.contains(path)) {
                folder = std::make_shared<TListing>();
                folder->path = std::move(path);
                folder->key = listing.key;
                folder->key.push_back(int(listing.folders.size()));
            }
            listing.folders.push_back(std::move(folder));
        }
        listing.entries.push_back({listing.names.size(), length, isFolder});
        listing.names.append(name, length);
    }
    ::closedir(dir);
}

void TSearchEngine::SearchFolder(const QString &folder, TListing &listing)
{
    if (m_onFolder)
        m_onFolder(folder);
    // Hits come as they are found, also while the walk meets no matching name.
    if (m_pool && !m_pool->poll())
        return;
    m_ahead->obtain(listing);

    const qsizetype base = m_path.size();
    std::size_t folders = 0;
    for (const Entry &e : listing.entries) {
        if (stopped())
            return;
        const char *name = listing.names.constData() + e.nameStart;
        m_path.append(name, e.nameLength);
        bool going = true;
        if (e.folder) {
            m_path.append('/');
            std::shared_ptr<TListing> sub = std::move(listing.folders[folders++]);
            if (sub) {
                SearchFolder(folder + NameFromNative(name, e.nameLength) + QLatin1Char('/'), *sub);
                if (sub->madeAhead)
                    m_ahead->consumed();
            }
        } else if (m_finder.isEmpty()) {
            going = report(m_path.constData(), m_path.size(), true, TSnippet());
        } else if (m_pool) {
            going = m_pool->add(m_path, IsHtmlName(name, e.nameLength));
        } else {
            if (m_readHook)
                m_readHook(m_path.constData());
            const bool html = IsHtmlName(name, e.nameLength);
            m_finder.SetPageText(html);
            const bool hit = m_finder.FileContainsText(m_path.constData(), m_stop);
            TSnippet snippet;
            if (hit)
                snippet = MakeSnippet(m_finder.lastMatch(), html);
            going = report(m_path.constData(), m_path.size(), hit, std::move(snippet));
        }
        m_path.truncate(base);
        if (!going)
            return;
    }
}

bool FileContainsText(const QString &path, const QString &text, bool wholeWords, bool caseSensitive)
{
    if (text.isEmpty())
        return false;
    const QByteArray native = NativeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // FIFOs and devices are never opened
    TTextFinder finder(text, wholeWords, caseSensitive);
    return finder.FileContainsText(native.constData());
}
