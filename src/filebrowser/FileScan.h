// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file list's data without any widget: the per-entry record, the scan of one
// folder with the attribute and name filters, the columns' texts and the sort
// order. Only QtCore, so its tests run without a display.

#include "filebrowser/ObjList.h"
#include "framework/EnumSet.h"

#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TqFileType { ftArchive, ftReadonly, ftSystem, ftHidden, ftTemporary, ftAll };

using TqFileTypes = TEnumSet<TqFileType, ftAll>;

enum TqColumn { clName, clSize, clType, clDate };
constexpr int TqColumnCount = 4;

// Attribute bits, with the values the directory search of the other platform
// reports, so that stored values and filters read alike everywhere.
namespace FileAttr {
constexpr uint32_t ReadOnly = 0x1;
constexpr uint32_t Hidden = 0x2;
constexpr uint32_t System = 0x4;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Temporary = 0x100;
// Pagelens' own: a regular file after following links (only those are ever
// opened), and a name that is no valid UTF-8 (its bytes are kept, see
// NativeNames.h: it is shown with U+FFFD, renamed, copied and deleted by its
// bytes, but never handed to the viewer, which names files by URL).
constexpr uint32_t Regular = 0x10000;
constexpr uint32_t BadName = 0x20000;
} // namespace FileAttr

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr int64_t FileTimeUnixEpoch = 116444736000000000LL;

// One allocation a file, as a big folder holds many: the fixed fields, then
// the names' UTF-16 units (the display name, then the name on disk when it
// differs). The type name is shared with every record of that type. Names
// change by a new record (Renamed), so a record is never copied or resized.
class TqFileData
{
    // The names' lengths, first, so that the record packs into 48 bytes.
    uint16_t m_nameSize = 0;
    uint16_t m_diskNameSize = 0;

public:
    uint32_t Attributes = 0;
    uint32_t SizeHigh = 0;
    uint32_t SizeLow = 0;
    int TypeIndex = -1; // entry of the list's type cache, -1 until known
    // What the entry is on disk (followed, as the status call): a name renamed
    // from outside is the same file. The volume as the kernel numbers it
    // (12 bits major, 20 bits minor), which 32 bits hold whole.
    uint32_t Device = 0;
    int64_t LastWriteTime = 0; // file time (UTC); 0 when unknown
    uint64_t Inode = 0;

    // `name` is the display name (kept bytes as in NativeNames.h);
    // `diskName` the name on disk when it differs, else empty. A name on
    // Linux has at most 255 bytes; each is kept to 65,535 units.
    static std::unique_ptr<TqFileData> Make(QStringView name, QStringView diskName = {});
    // The same entry under other names; the type is left to be found again.
    std::unique_ptr<TqFileData> Renamed(QStringView name, QStringView diskName = {}) const;

    TqFileData(const TqFileData &) = delete;
    TqFileData &operator=(const TqFileData &) = delete;
    static void operator delete(void *p) { ::operator delete(p); }

    QStringView NameView() const { return {units(), qsizetype(m_nameSize)}; }
    QStringView DiskNameView() const { return {units() + m_nameSize, qsizetype(m_diskNameSize)}; }
    QStringView FileNameView() const { return m_diskNameSize ? DiskNameView() : NameView(); }
    QString Name() const { return NameView().toString(); }
    QString DiskName() const { return DiskNameView().toString(); }
    QString FileName() const { return FileNameView().toString(); }

    // Empty until the type is known (see TypeKnown).
    const QString &TypeName() const;
    // `typeName` from InternTypeName.
    void SetType(int index, const QString *typeName)
    {
        TypeIndex = index;
        m_typeName = typeName;
    }
    void ClearType() { SetType(-1, nullptr); }
    // The one copy of a type name that records point at; it lives as long as
    // the process (there are only so many types).
    static const QString *InternTypeName(const QString &typeName);

    uint64_t Size() const { return (uint64_t(SizeHigh) << 32) | SizeLow; }
    bool IsFolder() const { return Attributes & FileAttr::Directory; }
    bool IsParentDir() const { return IsFolder() && NameView() == QLatin1String(".."); }
    bool TypeKnown() const { return TypeIndex >= 0; }
    // The same entry as the disk shows it now (what a rescan compares).
    bool SameOnDisk(const TqFileData &o) const
    {
        return Attributes == o.Attributes && SizeHigh == o.SizeHigh && SizeLow == o.SizeLow
               && LastWriteTime == o.LastWriteTime && NameView() == o.NameView() && DiskNameView() == o.DiskNameView();
    }

private:
    TqFileData() = default;
    const char16_t *units() const { return reinterpret_cast<const char16_t *>(this + 1); }
    char16_t *units() { return reinterpret_cast<char16_t *>(this + 1); }

    const QString *m_typeName = nullptr;
};

using TqRows = std::vector<std::unique_ptr<TqFileData>>;

using TqFileRecords = TObjList<TqFileData>;

// Whether an entry with these attribute bits passes the FileTypes filter.
bool PassesAttributeFilter(uint32_t attributes, TqFileTypes types);

// 'README.TXT' -> 'Readme.txt', 'MY PAGE.HTM' -> 'My Page.htm'; names with any
// lower-case letter are returned unchanged.
QString ProperCaseName(const QString &name);

// True on volumes whose names ignore case (vfat, msdos, exfat); false where it
// cannot be told.
bool IsCaseInsensitiveVolume(const QString &path);

// Shared with a reading thread: it counts the entries it has looked at and
// ends between two entries once told to stop.
struct TScanControl
{
    std::atomic<bool> stop{false};
    std::atomic<int> entriesSeen{0};
};

struct TFolderScanOptions
{
    TqFileTypes fileTypes{ftArchive, ftReadonly};
    bool displayDirectory = false;
    bool displayParentDir = false;
    // The mask filter for files, given the name as stored; none lets all pass.
    std::function<bool(const QString &name)> matches;
    // Called every few hundred entries; returning false ends the scan early.
    std::function<bool()> keepGoing;
    TScanControl *control = nullptr;
};

struct TFolderScanResult
{
    bool opened = false;          // the folder could be read
    bool stopped = false;         // keepGoing asked to end early
    bool caseInsensitive = false; // names were proper-cased for display
    int entriesSeen = 0;
};

// Lists `folder` (one directory listing, one status call per entry) into `out`,
// appending in the listing's order.
TFolderScanResult ScanFolder(const QString &folder, const TFolderScanOptions &options, TqFileRecords &out);
// The same, handing each listed entry to `sink` as it is read.
using TRecordSink = std::function<void(std::unique_ptr<TqFileData>)>;
TFolderScanResult ReadFolder(const QString &folder, const TFolderScanOptions &options, const TRecordSink &sink);
// Looks again at the named entries of `folder` only: those still there and
// passing the filters go to `sink`; the others are gone from the list.
TFolderScanResult ReadEntries(const QString &folder, const QStringList &names, const TFolderScanOptions &options,
                              const TRecordSink &sink);

// Called on the reading thread before the folder is opened (name null) and
// before each entry is looked at. Tests put a probe here that blocks, in place
// of a network volume that stops answering; null in the program.
using TFolderReadProbe = void (*)(const QByteArray &folder, const char *name);
void SetFolderReadProbe(TFolderReadProbe probe);
// Calls the probe, for readers of folders outside this unit.
void CallFolderReadProbe(const QByteArray &folder, const char *name);

// The sort order: ".." first, folders before files, then by column; `invert`
// reverses only the column comparison. clType needs the type names known.
// Names equal but for case are ordered exactly; other equal entries keep
// the order they came in.
int CompareFileData(const TqFileData &a, const TqFileData &b, TqColumn column, bool invert);
void SortFileData(std::vector<TqFileData *> &items, TqColumn column, bool invert);
void SortFileData(TqRows &rows, TqColumn column, bool invert);
// Name order: both names upper-cased, compared by character code.
int CompareNamesUpper(QStringView a, QStringView b);

// Column texts.
QString FormatFileSize(uint64_t size, const QLocale &locale = QLocale());
QString FormatFileTime(int64_t fileTime, const QLocale &locale = QLocale());
QString ColumnText(const TqFileData &data, TqColumn column, const QLocale &locale = QLocale());

int64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds);
int64_t FileTimeToMSecsSinceEpoch(int64_t fileTime);

// Type names by MIME type, from the file name only (no file is read); each
// distinct type is described once.
class TFileTypeCache
{
public:
    static constexpr int TypeNameLimit = 80;

    struct Entry
    {
        QString mimeName;
        const QString *typeName = nullptr; // the type's comment, at most 80 characters (interned)
        QString iconName;
        QString genericIconName;
    };

    TFileTypeCache();
    // Sets the type of a record.
    void Describe(TqFileData &data);
    const Entry &EntryAt(int index) const { return m_entries.at(index); }
    int Count() const { return int(m_entries.size()); }
    int FolderIndex() const { return m_folderIndex; }

private:
    int indexOf(const QMimeType &type);

    QMimeDatabase m_db;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_byMime;
    int m_folderIndex = -1;
};
