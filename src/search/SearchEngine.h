// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/Snippet.h"

#include <QByteArray>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// What one run searches, taken from the Find Files window when Start is pressed.
struct TSearchParams
{
    QString startFolder; // the "Search in" text as typed
    QString maskText;    // the trimmed "Search for" text; empty: every file
    QString text;        // empty: contents are not examined
    bool caseSensitive = false;
    bool wholeWords = false;
    // Threads that test contents: 0 as DefaultThreadCount says; 1 the walk
    // tests each file itself, as on a machine of one core.
    int threads = 0;
};

// One result: the file's full path and, when contents were searched, the text
// around its first match.
struct TSearchHit
{
    QString path;
    TSnippet snippet;
};
Q_DECLARE_METATYPE(TSearchHit)

// The content test of one search text. It owns its read buffer, so testing many
// files allocates nothing per file. Files are read with pread in large blocks
// (a mapping would die with SIGBUS when another program truncates the file);
// without case sensitivity ASCII letters of text and file compare alike and
// every other byte exactly, as the bytes are raw and mostly UTF-8.
class TTextFinder
{
public:
    TTextFinder(const QString &text, bool wholeWords, bool caseSensitive);

    bool isEmpty() const { return m_text.isEmpty(); }
    // Whether the file at `nativePath` holds the text. Unreadable, vanished and
    // non-regular files do not. `stop` is looked at between blocks.
    bool FileContainsText(const char *nativePath, const std::atomic<bool> *stop = nullptr);
    // The same for a file opened with openForReading; the descriptor stays open.
    bool OpenFileContainsText(int fd, const std::atomic<bool> *stop = nullptr);
    // A descriptor for reading a listed file, -1 when it cannot be opened.
    static int openForReading(const char *nativePath);
    // With timing on: whether the last file's first block came from the disk
    // rather than the page cache, told by a slow read that read blocks. Turned
    // on by the thread that reads.
    void SetTimeReads(bool on);
    bool readWaited() const { return m_readWaited; }
    // After a true FileContainsText: the bytes around the first match, taken
    // from what was read (at most a few hundred bytes more are read after it).
    const TMatchContext &lastMatch() const { return m_match; }
    // For a page: a match in its text is looked for past those in markup
    // (tags, comments, scripts), so its snippet reads as text; the file holds
    // the text either way, and the first match stays when none is in the text.
    void SetPageText(bool on) { m_pageText = on; }

    static constexpr qsizetype BlockSize = qsizetype(256) * 1024;
    static constexpr qsizetype ContextBefore = 240; // bytes kept before a match
    static constexpr qsizetype ContextAfter = 480;  // and read after it

private:
    bool containsInFile(int fd, const std::atomic<bool> *stop);
    // Searches m_buf[from, n) for a match starting there, returning its offset
    // or -1; `prev` is the byte before m_buf[0] (-1: none) and `endKnown` says
    // the byte after m_buf[n - 1] is no word character (end of data or a hole).
    qsizetype searchBuffer(qsizetype from, qsizetype n, int prev, bool endKnown) const;
    bool matchesAt(const unsigned char *s, qsizetype p) const;
    void keepContext(int fd, qsizetype p, qsizetype n, off_t off, bool atEof, bool runDone);

    QByteArray m_text; // UTF-8, ASCII-lowered without case sensitivity
    bool m_whole;
    bool m_caseSensitive;
    bool m_skipHoles; // holes read as zero bytes; useless unless the text has one
    bool m_pageText = false;
    bool m_timeReads = false;
    bool m_readWaited = false;
    long m_blocksRead = 0; // by this thread, as last seen
    static long blocksRead();
    // Far longer than a block takes from memory, shorter than a disk's access.
    static constexpr std::chrono::microseconds DiskWait{150};
    TMatchContext::TInside m_insideAt0 = TMatchContext::inText; // where a page's buf[0] lies
    std::vector<char> m_buf;
    TMatchContext m_match;
};

// One complete run: walks the start folder depth first in listing order and
// reports each hit in that order. Listers read folders ahead of the walk, the
// nearest in walk order first, so the walk rarely waits for a listing and the
// order stays the one walk's. Hidden entries (a leading ".") and entries
// that are no regular file or folder are skipped; symbolic links to folders
// are not followed and pseudo filesystems below the start folder are not
// entered. With several threads the one walk hands the files to a pool that
// tests their contents, and the hits still come in walk order, on the thread
// that runs RunSearch.
class TSearchEngine
{
public:
    using PathHandler = std::function<void(const QString &)>;
    using HitHandler = std::function<void(const TSearchHit &)>;

    TSearchEngine(const TSearchParams &params, const std::atomic<bool> *stop);
    ~TSearchEngine();

    void setHitHandler(PathHandler h) { m_onHit = std::move(h); }
    // The same hits with the text around each match; takes the place of the
    // path handler when set.
    void setResultHandler(HitHandler h) { m_onResult = std::move(h); }
    // Called with each folder (ending in "/") as its search begins.
    void setFolderHandler(PathHandler h) { m_onFolder = std::move(h); }
    // Called on whichever thread is about to read a file's contents, with its
    // native path: lets a test hold reads while it stops the run.
    void setReadHook(std::function<void(const char *)> h) { m_readHook = std::move(h); }
    // Workers open files ahead of their reads from the first file on, not only
    // once a read has waited for the disk: lets a test on cached files see it.
    void setAlwaysOpenAhead(bool on) { m_alwaysOpenAhead = on; }

    // The hit count, or -1 when the start folder is not an existing folder.
    // Once the stop flag is seen no further hit is reported and no further
    // file is read; the count is that of the hits reported.
    int RunSearch();

    // Files whose names matched, up to the last one reported (in walk order).
    int filesSearched() const { return m_searched; }
    // The threads that tested contents in the last run (1 without a pool).
    int threadCount() const { return m_threadCount; }

    // The start folder of a run: a relative text is made absolute against the
    // current folder (once, as the run starts, since the folder tree changes the
    // current folder later); an absolute one stays as typed; "/" is appended.
    static QString startFolderFor(const QString &typed);
    // Threads a run uses for threads = 0: one per core but the walk's (from
    // three cores on), at most MaxThreads (reading from the page cache stops
    // scaling about there).
    static int DefaultThreadCount();
    static constexpr int MaxThreads = 8;

    // Folders of pseudo filesystems the last run leaves out (native, ending in "/").
    const QSet<QByteArray> &skippedFolders() const { return m_pseudoFolders; }

    static bool isWordByte(unsigned char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }

private:
    struct Entry
    {
        qsizetype nameStart;
        int nameLength;
        bool folder;
    };
    class TContentPool;
    struct TListing;
    class TWalkAhead;

    void SearchFolder(const QString &folder, TListing &listing);
    // Lists one folder: its matching files and its folders, each folder but a
    // pseudo filesystem with a listing of its own still to be made.
    void ListFolder(TListing &listing) const;
    bool nameMatches(const char *name, int length) const;
    void collectPseudoMounts(const QString &start);
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    // Reports one examined file in walk order; false once the run is stopped.
    bool report(const char *nativePath, qsizetype length, bool hit, TSnippet &&snippet);

    TSearchParams m_params;
    const std::atomic<bool> *m_stop;
    PathHandler m_onHit;
    HitHandler m_onResult;
    PathHandler m_onFolder;
    std::function<void(const char *)> m_readHook;
    bool m_alwaysOpenAhead = false;
    QStringList m_masks;                  // lowered, for non-ASCII names
    std::vector<QByteArray> m_asciiMasks; // the same masks, when all are ASCII
    bool m_masksAscii = true;
    TTextFinder m_finder; // the walk's own, without a pool
    std::unique_ptr<TContentPool> m_pool;
    QString m_start; // the start folder as shown
    qsizetype m_startNativeLength = 0;
    QByteArray m_path; // native path of the current entry
    std::unique_ptr<TWalkAhead> m_ahead;
    QSet<QByteArray> m_pseudoFolders; // native paths ending in "/"
    int m_hits = 0;
    int m_searched = 0;
    int m_threadCount = 1;
};

// The content test in one call, for single files and tests.
bool FileContainsText(const QString &path, const QString &text, bool wholeWords, bool caseSensitive);
