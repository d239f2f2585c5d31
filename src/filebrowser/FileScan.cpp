// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileScan.h"

#include "framework/NativeNames.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef EXFAT_SUPER_MAGIC
#define EXFAT_SUPER_MAGIC 0x2011BAB0
#endif

// A folder of a million files holds a million of them.
static_assert(sizeof(TqFileData) == 48, "the file record grew");

std::unique_ptr<TqFileData> TqFileData::Make(QStringView name, QStringView diskName)
{
    name = name.first(std::min<qsizetype>(name.size(), UINT16_MAX));
    diskName = diskName.first(std::min<qsizetype>(diskName.size(), UINT16_MAX));
    const size_t units = size_t(name.size()) + size_t(diskName.size());
    void *block = ::operator new(sizeof(TqFileData) + units * sizeof(char16_t));
    std::unique_ptr<TqFileData> data(new (block) TqFileData);
    data->m_nameSize = uint16_t(name.size());
    data->m_diskNameSize = uint16_t(diskName.size());
    if (!name.isEmpty())
        std::memcpy(data->units(), name.utf16(), size_t(name.size()) * sizeof(char16_t));
    if (!diskName.isEmpty())
        std::memcpy(data->units() + name.size(), diskName.utf16(), size_t(diskName.size()) * sizeof(char16_t));
    return data;
}

std::unique_ptr<TqFileData> TqFileData::Renamed(QStringView name, QStringView diskName) const
{
    std::unique_ptr<TqFileData> data = Make(name, diskName);
    data->Attributes = Attributes;
    data->SizeHigh = SizeHigh;
    data->SizeLow = SizeLow;
    data->LastWriteTime = LastWriteTime;
    data->Device = Device;
    data->Inode = Inode;
    return data;
}

const QString &TqFileData::TypeName() const
{
    static const QString none;
    return m_typeName ? *m_typeName : none;
}

const QString *TqFileData::InternTypeName(const QString &typeName)
{
    static std::mutex lock;
    static std::set<QString> names; // nodes stay where they are
    const std::lock_guard<std::mutex> hold(lock);
    return &*names.insert(typeName).first;
}

bool PassesAttributeFilter(uint32_t attributes, TqFileTypes types)
{
    if (types.contains(ftAll))
        return true;
    static constexpr struct
    {
        uint32_t bit;
        TqFileType type;
    } rules[] = {
        {FileAttr::Archive, ftArchive}, {FileAttr::ReadOnly, ftReadonly},   {FileAttr::Hidden, ftHidden},
        {FileAttr::System, ftSystem},   {FileAttr::Temporary, ftTemporary},
    };
    for (const auto &rule : rules)
        if ((attributes & rule.bit) && !types.contains(rule.type))
            return false;
    return true;
}

QString ProperCaseName(const QString &name)
{
    if (name != name.toUpper())
        return name;
    QString result = name.toLower();
    bool runStart = true;
    for (QChar &c : result) {
        if (c == QLatin1Char(' ')) {
            runStart = true;
        } else if (runStart) {
            c = c.toUpper();
            runStart = false;
        }
    }
    return result;
}

bool IsCaseInsensitiveVolume(const QString &path)
{
    struct statfs fs;
    if (::statfs(NativeName(path).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC: return true;
    default: return false;
    }
}

namespace {

// Whether the current user may write a file of this status, without another
// system call per entry.
class TWriteAccess
{
public:
    explicit TWriteAccess(bool readOnlyVolume)
        : m_readOnlyVolume(readOnlyVolume), m_uid(::geteuid()), m_gid(::getegid())
    {
        const int n = ::getgroups(0, nullptr);
        if (n > 0) {
            m_groups.resize(size_t(n));
            if (::getgroups(n, m_groups.data()) < 0)
                m_groups.clear();
        }
    }
    bool writable(const struct stat &st) const
    {
        if (m_readOnlyVolume)
            return false;
        if (m_uid == 0)
            return true;
        if (st.st_uid == m_uid)
            return st.st_mode & S_IWUSR;
        if (st.st_gid == m_gid || std::find(m_groups.begin(), m_groups.end(), st.st_gid) != m_groups.end())
            return st.st_mode & S_IWGRP;
        return st.st_mode & S_IWOTH;
    }

private:
    bool m_readOnlyVolume;
    uid_t m_uid;
    gid_t m_gid;
    std::vector<gid_t> m_groups;
};

std::atomic<TFolderReadProbe> readProbe{nullptr};

void probe(const QByteArray &folder, const char *name)
{
    if (TFolderReadProbe p = readProbe.load(std::memory_order_relaxed))
        p(folder, name);
}

bool isCaseInsensitiveFs(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0
           && (static_cast<unsigned long>(fs.f_type) == MSDOS_SUPER_MAGIC
               || static_cast<unsigned long>(fs.f_type) == EXFAT_SUPER_MAGIC);
}

// One open folder and what every entry of it is judged by.
class TEntryReader
{
public:
    TEntryReader(int dfd, const QByteArray &folder, const TFolderScanOptions &options, bool readOnlyVolume,
                 bool caseInsensitive)
        : m_dfd(dfd), m_folder(folder), m_options(options), m_access(readOnlyVolume), m_caseInsensitive(caseInsensitive)
    {}

    // The record of entry `raw`, or null when it is filtered out or gone.
    // `type` is the listing's d_type (DT_UNKNOWN when not known).
    std::unique_ptr<TqFileData> read(const char *raw, unsigned char type) const
    {
        if (raw[0] == '.' && raw[1] == '\0')
            return nullptr;
        const bool parent = raw[0] == '.' && raw[1] == '.' && raw[2] == '\0';
        if (parent && !(m_options.displayDirectory && m_options.displayParentDir))
            return nullptr;
        // Decoded into one buffer per thread: a short-lived copy per entry
        // would leave holes between the records that stay.
        thread_local QString name;
        NameFromNative(raw, qsizetype(strlen(raw)), name);
        // Files are filtered on the name before any status call when the
        // listing says the entry is a plain file.
        const bool knownFile = type == DT_REG;
        if (knownFile && m_options.matches && !m_options.matches(name))
            return nullptr;

        probe(m_folder, raw);
        struct stat st;
        const bool statOk = ::fstatat(m_dfd, raw, &st, 0) == 0;
        if (!statOk && ::fstatat(m_dfd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return nullptr; // gone since the listing named it
        uint32_t attributes = 0;
        if (statOk && S_ISDIR(st.st_mode))
            attributes |= FileAttr::Directory;
        else if (statOk && S_ISREG(st.st_mode))
            attributes |= FileAttr::Regular;
        else
            attributes |= FileAttr::System; // devices, sockets, FIFOs, broken links
        if (raw[0] == '.' && !parent)
            attributes |= FileAttr::Hidden;
        if (statOk && !m_access.writable(st))
            attributes |= FileAttr::ReadOnly;
        if (HasForeignBytes(name))
            attributes |= FileAttr::BadName;

        if (!PassesAttributeFilter(attributes, m_options.fileTypes))
            return nullptr;
        if (attributes & FileAttr::Directory) {
            if (!m_options.displayDirectory)
                return nullptr;
        } else if (!knownFile && m_options.matches && !m_options.matches(name)) {
            return nullptr;
        }

        std::unique_ptr<TqFileData> data;
        if (m_caseInsensitive && !parent) {
            const QString shown = ProperCaseName(name);
            data = shown != name ? TqFileData::Make(shown, name) : TqFileData::Make(name);
        } else {
            data = TqFileData::Make(name);
        }
        data->Attributes = attributes;
        if (statOk) {
            if (!(attributes & FileAttr::Directory)) {
                const uint64_t size = uint64_t(st.st_size);
                data->SizeHigh = uint32_t(size >> 32);
                data->SizeLow = uint32_t(size);
            }
            data->LastWriteTime = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
            data->Device = (uint32_t(major(st.st_dev)) << 20) | (uint32_t(minor(st.st_dev)) & 0xFFFFF);
            data->Inode = uint64_t(st.st_ino);
        }
        return data;
    }

private:
    int m_dfd;
    QByteArray m_folder;
    const TFolderScanOptions &m_options;
    TWriteAccess m_access;
    bool m_caseInsensitive;
};

// Opens the folder for reading; -1 when it cannot be.
int openFolder(const QByteArray &path)
{
    probe(path, nullptr);
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool readOnlyVolume(int dfd)
{
    struct statvfs vfs;
    return ::fstatvfs(dfd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

bool stopped(const TFolderScanOptions &options)
{
    return options.control && options.control->stop.load(std::memory_order_relaxed);
}

void countEntry(const TFolderScanOptions &options)
{
    if (options.control)
        options.control->entriesSeen.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void SetFolderReadProbe(TFolderReadProbe p)
{
    readProbe.store(p);
}

void CallFolderReadProbe(const QByteArray &folder, const char *name)
{
    probe(folder, name);
}

TFolderScanResult ReadFolder(const QString &folder, const TFolderScanOptions &options, const TRecordSink &sink)
{
    TFolderScanResult result;
    const QByteArray path = NativeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int dfd = openFolder(path);
    if (dfd < 0)
        return result;
    DIR *dir = ::fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return result;
    }
    result.opened = true;
    result.caseInsensitive = isCaseInsensitiveFs(dfd);
    const TEntryReader reader(dfd, path, options, readOnlyVolume(dfd), result.caseInsensitive);

    // A big folder's entries are read in batches, each split among a few
    // threads (the status calls are the cost) and delivered in listing order.
    // Folders up to a batch are read entry by entry, as they come.
    constexpr qint64 Batch = 8192;
    const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    std::string names;                                  // the batch's names, each ending in NUL
    std::vector<std::pair<size_t, unsigned char>> cuts; // each entry's start in names and its d_type
    auto flush = [&] {
        const size_t n = cuts.size();
        std::vector<TqRows> parts(static_cast<size_t>(threads));
        auto readPart = [&](int part) {
            const size_t from = n * size_t(part) / size_t(threads), to = n * size_t(part + 1) / size_t(threads);
            for (size_t i = from; i < to && !stopped(options); ++i)
                if (auto data = reader.read(names.data() + cuts[i].first, cuts[i].second))
                    parts[size_t(part)].push_back(std::move(data));
        };
        std::vector<std::thread> helpers;
        for (int part = 1; part < threads; ++part)
            helpers.emplace_back(readPart, part);
        readPart(0);
        for (std::thread &t : helpers)
            t.join();
        for (TqRows &part : parts)
            for (auto &data : part)
                sink(std::move(data));
        names.clear();
        cuts.clear();
    };
    while (struct dirent *entry = ::readdir(dir)) {
        ++result.entriesSeen;
        countEntry(options);
        if (stopped(options) || ((result.entriesSeen & 511) == 0 && options.keepGoing && !options.keepGoing())) {
            result.stopped = true;
            break;
        }
        if (threads == 1 || result.entriesSeen <= Batch) {
            if (auto data = reader.read(entry->d_name, entry->d_type))
                sink(std::move(data));
            continue;
        }
        cuts.emplace_back(names.size(), entry->d_type);
        names.append(entry->d_name).push_back('\0');
        if (qint64(cuts.size()) == Batch)
            flush();
    }
    if (!result.stopped && !cuts.empty())
        flush();
    ::closedir(dir);
    return result;
}

TFolderScanResult ScanFolder(const QString &folder, const TFolderScanOptions &options, TqFileRecords &out)
{
    return ReadFolder(folder, options, [&out](std::unique_ptr<TqFileData> data) { out.Add(std::move(data)); });
}

TFolderScanResult ReadEntries(const QString &folder, const QStringList &names, const TFolderScanOptions &options,
                              const TRecordSink &sink)
{
    TFolderScanResult result;
    const QByteArray path = NativeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int dfd = openFolder(path);
    if (dfd < 0)
        return result;
    result.opened = true;
    result.caseInsensitive = isCaseInsensitiveFs(dfd);
    const TEntryReader reader(dfd, path, options, readOnlyVolume(dfd), result.caseInsensitive);
    for (const QString &name : names) {
        ++result.entriesSeen;
        countEntry(options);
        if (stopped(options)) {
            result.stopped = true;
            break;
        }
        const QByteArray raw = NativeName(name);
        if (raw.isEmpty() || raw.contains('/'))
            continue;
        if (auto data = reader.read(raw.constData(), DT_UNKNOWN))
            sink(std::move(data));
    }
    ::close(dfd);
    return result;
}

int CompareNamesUpper(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i];
        char16_t cb = pb[i];
        if (ca == cb)
            continue;
        ca = ca < 0x80 ? (ca >= 'a' && ca <= 'z' ? char16_t(ca - 32) : ca) : QChar::toUpper(ca);
        cb = cb < 0x80 ? (cb >= 'a' && cb <= 'z' ? char16_t(cb - 32) : cb) : QChar::toUpper(cb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

int compareColumn(const TqFileData &a, const TqFileData &b, TqColumn column)
{
    switch (column) {
    case clName: return CompareNamesUpper(a.NameView(), b.NameView());
    case clSize: {
        const uint64_t sa = a.Size(), sb = b.Size();
        return sa == sb ? 0 : (sa < sb ? -1 : 1);
    }
    case clType: return a.TypeName().compare(b.TypeName(), Qt::CaseSensitive);
    case clDate: // newer first
        return a.LastWriteTime == b.LastWriteTime ? 0 : (a.LastWriteTime > b.LastWriteTime ? -1 : 1);
    }
    return 0;
}

} // namespace

int CompareFileData(const TqFileData &a, const TqFileData &b, TqColumn column, bool invert)
{
    const bool aUp = a.IsParentDir(), bUp = b.IsParentDir();
    if (aUp != bUp)
        return aUp ? -1 : 1;
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    int c = compareColumn(a, b, column);
    if (c == 0 && column == clName) // 'a.htm' beside 'A.htm': one order, whatever the listing's
        c = a.FileNameView().compare(b.FileNameView());
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return invert ? -c : c;
}

namespace {

inline char16_t upperUnit(char16_t c)
{
    return c < 0x80 ? (c >= 'a' && c <= 'z' ? char16_t(c - 32) : c) : QChar::toUpper(c);
}

// Four characters of a name from `from` on, upper-cased as CompareNamesUpper
// does, in one number: most name comparisons end there, without touching the
// names. `from` is the length of what all names share, which decides nothing.
uint64_t namePrefix(QStringView name, qsizetype from)
{
    uint64_t key = 0;
    const char16_t *p = name.utf16();
    for (qsizetype i = from; i < from + 4; ++i) {
        const char16_t c = i < name.size() ? upperUnit(p[i]) : 0; // no name holds NUL: shorter first
        key = (key << 16) | c;
    }
    return key;
}

struct TSortKey
{
    uint64_t prefix[2]; // eight characters
    uint32_t rank;      // the parent folder, then folders, then files
    uint32_t index;
};

// A stable sort by CompareFileData; by name through the prefixes first.
template <typename Item, typename Get> void sortItems(std::vector<Item> &items, TqColumn column, bool invert, Get get)
{
    if (column != clName) {
        std::stable_sort(items.begin(), items.end(), [=](const Item &a, const Item &b) {
            return CompareFileData(*get(a), *get(b), column, invert) < 0;
        });
        return;
    }
    if (items.size() < 2)
        return;
    // The upper-cased start all names share ("page_", "IMG_").
    // (The parent folder sorts first by its rank alone.)
    const auto firstName =
        std::find_if(items.begin(), items.end(), [&](const Item &d) { return !get(d)->IsParentDir(); });
    if (firstName == items.end())
        return;
    const QStringView first = get(*firstName)->NameView();
    qsizetype shared = first.size();
    for (std::size_t i = 0; i < items.size() && shared > 0; ++i) {
        if (get(items[i])->IsParentDir())
            continue;
        const QStringView name = get(items[i])->NameView();
        qsizetype k = 0;
        const qsizetype n = std::min(shared, name.size());
        while (k < n && upperUnit(name.utf16()[k]) == upperUnit(first.utf16()[k]))
            ++k;
        shared = k;
    }
    std::vector<TSortKey> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TqFileData &d = *get(items[i]);
        keys[i] = {{namePrefix(d.NameView(), shared), namePrefix(d.NameView(), shared + 4)},
                   d.IsParentDir() ? 0u : (d.IsFolder() ? 1u : 2u),
                   uint32_t(i)};
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const TSortKey &a, const TSortKey &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        for (int k = 0; k < 2; ++k)
            if (a.prefix[k] != b.prefix[k])
                return invert ? a.prefix[k] > b.prefix[k] : a.prefix[k] < b.prefix[k];
        return CompareFileData(*get(items[a.index]), *get(items[b.index]), column, invert) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const TSortKey &k : keys)
        sorted.push_back(std::move(items[k.index]));
    items = std::move(sorted);
}

} // namespace

void SortFileData(std::vector<TqFileData *> &items, TqColumn column, bool invert)
{
    // Stable, so equal entries keep the listing's order and a re-sort by the
    // same column is calm.
    sortItems(items, column, invert, [](TqFileData *d) { return d; });
}

void SortFileData(TqRows &rows, TqColumn column, bool invert)
{
    sortItems(rows, column, invert, [](const std::unique_ptr<TqFileData> &d) { return d.get(); });
}

QString FormatFileSize(uint64_t size, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(qulonglong(size));
}

namespace {

struct TTimeFormats
{
    QLocale locale;
    QString date;
    QString time;
};

QString withoutSeconds(QString format)
{
    // "HH:mm:ss", "h.mm.ss AP": the seconds and their separator go.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    return format.trimmed();
}

} // namespace

QString FormatFileTime(int64_t fileTime, const QLocale &locale)
{
    if (fileTime == 0)
        return QString();
    thread_local TTimeFormats formats;
    if (formats.date.isEmpty() || formats.locale != locale) {
        formats.locale = locale;
        formats.date = locale.dateFormat(QLocale::ShortFormat);
        formats.time = withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
    }
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(FileTimeToMSecsSinceEpoch(fileTime), Qt::LocalTime);
    return locale.toString(when.date(), formats.date).left(255) + QLatin1String("  ")
           + locale.toString(when.time(), formats.time).left(255);
}

QString ColumnText(const TqFileData &data, TqColumn column, const QLocale &locale)
{
    switch (column) {
    case clName: return data.Name();
    case clSize: return data.IsFolder() ? QString() : FormatFileSize(data.Size(), locale);
    case clType: return data.TypeName();
    case clDate: return FormatFileTime(data.LastWriteTime, locale);
    }
    return QString();
}

int64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds)
{
    return seconds * 10000000LL + nanoseconds / 100 + FileTimeUnixEpoch;
}

int64_t FileTimeToMSecsSinceEpoch(int64_t fileTime)
{
    return (fileTime - FileTimeUnixEpoch) / 10000;
}

TFileTypeCache::TFileTypeCache()
{
    m_folderIndex = indexOf(m_db.mimeTypeForName(QStringLiteral("inode/directory")));
}

int TFileTypeCache::indexOf(const QMimeType &type)
{
    const QString name = type.name();
    auto it = m_byMime.constFind(name);
    if (it != m_byMime.constEnd())
        return it.value();
    Entry e;
    e.mimeName = name;
    e.typeName = TqFileData::InternTypeName(type.comment().left(TypeNameLimit));
    e.iconName = type.iconName();
    e.genericIconName = type.genericIconName();
    m_entries.push_back(std::move(e));
    const int index = int(m_entries.size()) - 1;
    m_byMime.insert(name, index);
    return index;
}

void TFileTypeCache::Describe(TqFileData &data)
{
    int index;
    if (data.IsFolder())
        index = m_folderIndex;
    else if (!(data.Attributes & FileAttr::Regular))
        // A FIFO, socket, device or broken link: its name says nothing true.
        index = indexOf(m_db.mimeTypeForName(QStringLiteral("application/octet-stream")));
    else
        index = indexOf(m_db.mimeTypeForFile(data.FileName(), QMimeDatabase::MatchExtension));
    data.SetType(index, m_entries[size_t(index)].typeName);
}
