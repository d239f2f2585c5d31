#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// What one run searches, taken from the Find Files window when Start is pressed.
struct TSearchParams
{
    QString startFolder;         // the "Search in" text as typed
    QString maskText;            // the trimmed "Search for" text; empty: every file
    QString text;                // empty: contents are not examined
    bool caseSensitive = false;
    bool wholeWords = false;
};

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

    static constexpr qsizetype BlockSize = 256 * 1024;

private:
    bool containsInFile(int fd, const std::atomic<bool> *stop);
    // Searches m_buf[0, n); `prev` is the byte before it (-1: none) and `endKnown`
    // says the byte after it is no word character (end of data or a hole).
    bool searchBuffer(qsizetype n, int prev, bool endKnown) const;
    bool matchesAt(const unsigned char *s, qsizetype p) const;

    QByteArray m_text;           // UTF-8, ASCII-lowered without case sensitivity
    bool m_whole;
    bool m_caseSensitive;
    bool m_skipHoles;            // holes read as zero bytes; useless unless the text has one
    std::vector<char> m_buf;
};

// One complete run: walks the start folder depth first in listing order and
// reports each hit as found. Hidden entries (a leading ".") and entries that are
// no regular file or folder are skipped; symbolic links to folders are not
// followed and pseudo filesystems below the start folder are not entered.
class TSearchEngine
{
public:
    using PathHandler = std::function<void(const QString &)>;

    TSearchEngine(const TSearchParams &params, const std::atomic<bool> *stop);

    void setHitHandler(PathHandler h) { m_onHit = std::move(h); }
    // Called with each folder (ending in "/") as its search begins.
    void setFolderHandler(PathHandler h) { m_onFolder = std::move(h); }

    // The hit count, or -1 when the start folder is not an existing folder.
    int RunSearch();

    // The start folder of a run: a relative text is made absolute against the
    // current folder (once, as the run starts, since the folder tree changes the
    // current folder later); an absolute one stays as typed; "/" is appended.
    static QString startFolderFor(const QString &typed);

    // Folders of pseudo filesystems the last run leaves out (native, ending in "/").
    const QSet<QByteArray> &skippedFolders() const { return m_pseudoFolders; }

    static bool isWordByte(unsigned char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
               || c == '_';
    }

private:
    struct Entry { qsizetype nameStart; int nameLength; bool folder; };

    void SearchFolder(const QString &folder, int depth);
    bool nameMatches(const char *name, int length) const;
    void collectPseudoMounts(const QString &start);

    TSearchParams m_params;
    const std::atomic<bool> *m_stop;
    PathHandler m_onHit;
    PathHandler m_onFolder;
    QStringList m_masks;                     // lowered, for non-ASCII names
    std::vector<QByteArray> m_asciiMasks;    // the same masks, when all are ASCII
    bool m_masksAscii = true;
    TTextFinder m_finder;
    QByteArray m_path;                       // native path of the current entry
    std::vector<QByteArray> m_names;         // listing of each depth, reused
    std::vector<std::vector<Entry>> m_entries;
    QSet<QByteArray> m_pseudoFolders;        // native paths ending in "/"
    int m_hits = 0;
};

// The content test in one call, for single files and tests.
bool FileContainsText(const QString &path, const QString &text, bool wholeWords,
                      bool caseSensitive);
