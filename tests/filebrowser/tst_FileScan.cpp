// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileListSettings.h"
#include "filebrowser/FileScan.h"
#include "framework/IniFile.h"
#include "framework/NativeNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

class TFileScanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void attributeFilter_data();
    void attributeFilter();
    void scanFilters_data();
    void scanFilters();
    void bigFolderListsEveryEntryInOrder();
    void specialEntriesNeverBlock();
    void oddNames();
    void recordNames_data();
    void recordNames();
    void sparseFileOverFourGigabytes();
    void sortOrder_data();
    void sortByNameSharedStart_data();
    void sortByNameSharedStart();
    void sortOrder();
    void properCase_data();
    void properCase();
    void caseSensitiveVolumeKeepsNames();
    void columnTexts();
    void settingsRoundTrip();
    void badStoredValues_data();
    void badStoredValues();
    void stopEarly();

private:
    bool writeFile(const QByteArray &name, const QByteArray &data = "x");
    QStringList scanNames(const TFolderScanOptions &options);
    std::optional<QTemporaryDir> m_dir;
};

bool TFileScanTest::writeFile(const QByteArray &name, const QByteArray &data)
{
    // Raw bytes: names that are no valid UTF-8 must reach the disk as they are.
    const int fd = ::open(QFile::encodeName(m_dir->path()) + '/' + name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

QStringList TFileScanTest::scanNames(const TFolderScanOptions &options)
{
    TqFileRecords records;
    const TFolderScanResult r = ScanFolder(m_dir->path(), options, records);
    if (!r.opened)
        return {QStringLiteral("<not opened>")};
    QStringList names;
    for (int i = 0; i < records.Count(); ++i)
        names << records.Items(i)->Name();
    names.sort();
    return names;
}

void TFileScanTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void TFileScanTest::attributeFilter_data()
{
    QTest::addColumn<uint>("attributes");
    QTest::addColumn<uint>("types");
    QTest::addColumn<bool>("passes");
    const uint start = TqFileTypes{ftArchive, ftReadonly}.bits();
    const uint all = TqFileTypes{ftAll}.bits();
    const uint showHS = TqFileTypes{ftArchive, ftReadonly, ftHidden, ftSystem}.bits();
    QTest::newRow("no attributes always pass") << 0u << 0u << true;
    QTest::newRow("folder bit plays no part") << uint(FileAttr::Directory) << 0u << true;
    QTest::newRow("read-only with start set") << uint(FileAttr::ReadOnly) << start << true;
    QTest::newRow("hidden with start set") << uint(FileAttr::Hidden) << start << false;
    QTest::newRow("archive and hidden") << uint(FileAttr::Archive | FileAttr::Hidden) << start << false;
    QTest::newRow("system with ShowHS") << uint(FileAttr::System) << showHS << true;
    QTest::newRow("temporary with ShowHS") << uint(FileAttr::Temporary) << showHS << false;
    QTest::newRow("temporary with all") << uint(FileAttr::Temporary) << all << true;
}

void TFileScanTest::attributeFilter()
{
    QFETCH(uint, attributes);
    QFETCH(uint, types);
    QFETCH(bool, passes);
    QCOMPARE(PassesAttributeFilter(attributes, TqFileTypes::fromBits(types)), passes);
}

void TFileScanTest::scanFilters_data()
{
    QTest::addColumn<bool>("showHS");
    QTest::addColumn<bool>("displayDirectory");
    QTest::addColumn<bool>("displayParentDir");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("defaults, *.htm") << false << false << false << ".htm" << QStringList{"a.htm", "link.htm"};
    QTest::newRow("all names") << false << false << false << "" << QStringList{"a.htm", "b.txt", "link.htm"};
    QTest::newRow("hidden and system shown")
        << true << false << false << "" << QStringList{".h.htm", "a.htm", "b.txt", "broken.htm", "fifo", "link.htm"};
    QTest::newRow("folders without parent")
        << false << true << false << ".htm" << QStringList{"a.htm", "link.htm", "sub"};
    QTest::newRow("folders and parent") << false << true << true << ".htm"
                                        << QStringList{"..", "a.htm", "link.htm", "sub"};
    QTest::newRow("parent needs folders") << false << false << true << ".htm" << QStringList{"a.htm", "link.htm"};
}

void TFileScanTest::scanFilters()
{
    QFETCH(bool, showHS);
    QFETCH(bool, displayDirectory);
    QFETCH(bool, displayParentDir);
    QFETCH(QString, suffix);
    QFETCH(QStringList, expected);
    QVERIFY(writeFile("a.htm") && writeFile("b.txt") && writeFile(".h.htm"));
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const QByteArray base = QFile::encodeName(m_dir->path());
    QCOMPARE(::mkfifo(base + "/fifo", 0600), 0);
    QCOMPARE(::symlink("a.htm", base + "/link.htm"), 0);
    QCOMPARE(::symlink("missing", base + "/broken.htm"), 0);

    TFolderScanOptions options;
    if (showHS)
        options.fileTypes = options.fileTypes.with(ftHidden).with(ftSystem);
    options.displayDirectory = displayDirectory;
    options.displayParentDir = displayParentDir;
    if (!suffix.isEmpty())
        options.matches = [suffix](const QString &n) { return n.endsWith(suffix); };
    QCOMPARE(scanNames(options), expected);
}

void TFileScanTest::specialEntriesNeverBlock()
{
    const QByteArray base = QFile::encodeName(m_dir->path());
    QCOMPARE(::mkfifo(base + "/pipe.htm", 0600), 0);
    QCOMPARE(::symlink("nowhere", base + "/dangling.htm"), 0);
    QCOMPARE(::symlink(base.constData(), base + "/self"), 0);
    TFolderScanOptions options;
    options.fileTypes = {ftAll};
    options.displayDirectory = true;
    TqFileRecords records;
    QVERIFY(ScanFolder(m_dir->path(), options, records).opened);
    QCOMPARE(records.Count(), 3);
    for (int i = 0; i < records.Count(); ++i) {
        const TqFileData *d = records.Items(i);
        if (d->Name() == "self") {
            QVERIFY(d->IsFolder());
        } else {
            QVERIFY2(d->Attributes & FileAttr::System, qPrintable(d->Name()));
            QVERIFY(!(d->Attributes & FileAttr::Regular));
        }
    }
}

void TFileScanTest::oddNames()
{
    QVERIFY(writeFile("line\nbreak.htm"));
    QVERIFY(writeFile("bad\xff\xfe.htm"));
    QVERIFY(writeFile("caf\xc3\xa9.htm"));
    TFolderScanOptions options;
    TqFileRecords records;
    QVERIFY(ScanFolder(m_dir->path(), options, records).opened);
    QCOMPARE(records.Count(), 3);
    int bad = 0;
    for (int i = 0; i < records.Count(); ++i) {
        const TqFileData *d = records.Items(i);
        QVERIFY(d->Attributes & FileAttr::Regular);
        // Each name read back is the one on disk, byte for byte (the names
        // pass through one decoding buffer, longer and shorter in turn).
        QVERIFY2(QFileInfo::exists(m_dir->filePath(QFile::decodeName(NativeName(d->FileName()))))
                     || (d->Attributes & FileAttr::BadName),
                 qPrintable(d->Name()));
        if (d->Attributes & FileAttr::BadName) {
            ++bad;
            QCOMPARE(NativeName(d->FileName()), QByteArray("bad\xff\xfe.htm"));
        } else {
            QVERIFY(d->Name() == QStringLiteral("line\nbreak.htm") || d->Name() == QStringLiteral("café.htm"));
        }
    }
    QCOMPARE(bad, 1);
}

void TFileScanTest::recordNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("diskName");
    QTest::newRow("plain") << "index.htm" << QString();
    QTest::newRow("shown otherwise than stored") << "Readme.txt"
                                                 << "README.TXT";
    QTest::newRow("kept bytes") << NameFromNative(QByteArray("bad\xff.htm")) << QString();
    QTest::newRow("beyond the basic plane") << QStringLiteral("\U0001F600.htm") << QString();
    QTest::newRow("longest a volume holds") << QString(255, QLatin1Char('x')) << QString();
}

void TFileScanTest::recordNames()
{
    QFETCH(QString, name);
    QFETCH(QString, diskName);
    auto d = TqFileData::Make(name, diskName);
    d->Attributes = FileAttr::Regular;
    d->SizeHigh = 1;
    d->SizeLow = 2;
    d->LastWriteTime = 3;
    d->Device = 4;
    d->Inode = 5;
    d->SetType(0, TqFileData::InternTypeName(QStringLiteral("HTML document")));
    QCOMPARE(d->Name(), name);
    QCOMPARE(d->DiskName(), diskName);
    QCOMPARE(d->FileName(), diskName.isEmpty() ? name : diskName);
    QCOMPARE(d->TypeName(), QStringLiteral("HTML document"));
    QCOMPARE(ColumnText(*d, clName), name);
    // A rename makes a new record: the same file, its type to be found again.
    const auto renamed = d->Renamed(QStringLiteral("new.htm"));
    QCOMPARE(renamed->Name(), QStringLiteral("new.htm"));
    QCOMPARE(renamed->FileName(), QStringLiteral("new.htm"));
    QCOMPARE(renamed->Size(), (uint64_t(1) << 32) | 2);
    QCOMPARE(renamed->LastWriteTime, int64_t(3));
    QCOMPARE(renamed->Device, 4u);
    QCOMPARE(renamed->Inode, uint64_t(5));
    QVERIFY(!renamed->TypeKnown());
    QCOMPARE(renamed->TypeName(), QString());
    QVERIFY(!renamed->SameOnDisk(*d));
    QCOMPARE(d->Name(), name); // the old record is untouched
}

void TFileScanTest::sparseFileOverFourGigabytes()
{
    const QString path = m_dir->filePath("big.iso");
    const int fd = ::open(QFile::encodeName(path), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    const off_t size = 5LL * 1024 * 1024 * 1024 + 7;
    QCOMPARE(::ftruncate(fd, size), 0);
    ::close(fd);
    TqFileRecords records;
    QVERIFY(ScanFolder(m_dir->path(), {}, records).opened);
    QCOMPARE(records.Count(), 1);
    QCOMPARE(records.Items(0)->SizeHigh, 1u);
    QCOMPARE(records.Items(0)->Size(), uint64_t(size));
    QCOMPARE(ColumnText(*records.Items(0), clSize, QLocale::c()), QStringLiteral("5,368,709,127"));
}

namespace {

std::unique_ptr<TqFileData> makeData(const QString &name, uint64_t size, int64_t time, const QString &type,
                                     bool folder = false)
{
    auto d = TqFileData::Make(name);
    d->SizeHigh = uint32_t(size >> 32);
    d->SizeLow = uint32_t(size);
    d->LastWriteTime = time;
    d->SetType(0, TqFileData::InternTypeName(type));
    d->Attributes = folder ? FileAttr::Directory : FileAttr::Regular;
    return d;
}

} // namespace

void TFileScanTest::bigFolderListsEveryEntryInOrder()
{
    // Past a few thousand entries the status calls are shared among threads:
    // every entry still comes once, filtered, in the listing's order.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path());
    for (int i = 0; i < 30000; ++i) {
        const QByteArray name = base + "/f" + QByteArray::number(i * 7919 % 30011) + (i % 3 ? ".htm" : ".txt");
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, off_t(i)), 0);
        ::close(fd);
    }
    QStringList expected;
    DIR *listing = ::opendir(base.constData());
    QVERIFY(listing);
    while (const dirent *e = ::readdir(listing)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name.endsWith(QLatin1String(".htm")))
            expected << name;
    }
    ::closedir(listing);
    TFolderScanOptions options;
    options.matches = [](const QString &name) { return name.endsWith(QLatin1String(".htm")); };
    QStringList names;
    qint64 sizes = 0;
    const TFolderScanResult result = ReadFolder(dir.path(), options, [&](std::unique_ptr<TqFileData> d) {
        names << d->Name();
        sizes += qint64(d->Size());
    });
    QVERIFY(result.opened && !result.stopped);
    QCOMPARE(names.size(), 20000);
    QCOMPARE(names, expected);
    qint64 expectedSizes = 0;
    for (int i = 0; i < 30000; ++i)
        if (i % 3)
            expectedSizes += i;
    QCOMPARE(sizes, expectedSizes);
}

void TFileScanTest::sortOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QStringList>("expected");
    // Files: A.htm (10 B, oldest, "b type"), b.htm (5 GB, newest, "B type"),
    // _x.htm (3 B, middle, "a type"); folders "sub", "Dir" and "..".
    const QStringList foldersUp{"..", "Dir", "sub"};
    const QStringList foldersDown{"..", "sub", "Dir"};
    QTest::newRow("name up") << int(clName) << false << foldersUp + QStringList{"A.htm", "b.htm", "_x.htm"};
    QTest::newRow("name down") << int(clName) << true << foldersDown + QStringList{"_x.htm", "b.htm", "A.htm"};
    // Equal keys keep the listing's order ("sub" was listed before "Dir").
    const QStringList foldersListed{"..", "sub", "Dir"};
    QTest::newRow("size up") << int(clSize) << false << foldersListed + QStringList{"_x.htm", "A.htm", "b.htm"};
    QTest::newRow("size down") << int(clSize) << true << foldersListed + QStringList{"b.htm", "A.htm", "_x.htm"};
    QTest::newRow("type up, case-sensitive")
        << int(clType) << false << foldersListed + QStringList{"b.htm", "_x.htm", "A.htm"};
    QTest::newRow("type down") << int(clType) << true << foldersListed + QStringList{"A.htm", "_x.htm", "b.htm"};
    QTest::newRow("date newest first") << int(clDate) << false
                                       << QStringList{"..", "sub", "Dir", "b.htm", "_x.htm", "A.htm"};
    QTest::newRow("date oldest first") << int(clDate) << true
                                       << QStringList{"..", "Dir", "sub", "A.htm", "_x.htm", "b.htm"};
}

void TFileScanTest::sortOrder()
{
    QFETCH(int, column);
    QFETCH(bool, invert);
    QFETCH(QStringList, expected);
    TqFileRecords records;
    records.Add(makeData("b.htm", 5ULL << 30, 300, "B type"));
    records.Add(makeData("sub", 0, 200, "Folder", true));
    records.Add(makeData("A.htm", 10, 100, "b type"));
    records.Add(makeData("..", 0, 50, "Folder", true));
    records.Add(makeData("_x.htm", 3, 200, "a type"));
    records.Add(makeData("Dir", 0, 100, "Folder", true));
    std::vector<TqFileData *> items;
    items.reserve(size_t(records.Count()));
    for (int i = 0; i < records.Count(); ++i)
        items.push_back(records.Items(i));
    SortFileData(items, TqColumn(column), invert);
    QStringList names;
    for (const TqFileData *d : items)
        names << d->Name();
    QCOMPARE(names, expected);
}

void TFileScanTest::sortByNameSharedStart_data()
{
    // Names that share their start and differ late, in case only, in length or
    // beyond ASCII: sorted by name ignoring case, ties by the name as stored.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QStringList>("expected");
    const QStringList listed{"page_10.htm",     "PAGE_1.htm",         "page_",
                             "page_1.htm",      "page_100000002.htm", "page_100000001.htm",
                             "page_\u00e9.htm", "page_\u00c9.htm",    "page_a.htm"};
    QTest::newRow("up") << listed << false << QStringList{"page_",       "PAGE_1.htm",         "page_1.htm",
                                                          "page_10.htm", "page_100000001.htm", "page_100000002.htm",
                                                          "page_a.htm",  "page_\u00c9.htm",    "page_\u00e9.htm"};
    QTest::newRow("down") << listed << true << QStringList{"page_\u00e9.htm",    "page_\u00c9.htm",    "page_a.htm",
                                                           "page_100000002.htm", "page_100000001.htm", "page_10.htm",
                                                           "page_1.htm",         "PAGE_1.htm",         "page_"};
    QTest::newRow("no shared start") << QStringList{"b", "A", "c", "B"} << false << QStringList{"A", "B", "b", "c"};
}

void TFileScanTest::sortByNameSharedStart()
{
    QFETCH(QStringList, listed);
    QFETCH(bool, invert);
    QFETCH(QStringList, expected);
    TqRows rows;
    rows.push_back(makeData("..", 0, 50, "Folder", true));
    for (const QString &name : listed)
        rows.push_back(makeData(name, 1, 100, "t"));
    rows.push_back(makeData("page_dir", 0, 100, "Folder", true));
    SortFileData(rows, clName, invert);
    QStringList names;
    for (const auto &d : rows)
        names << d->Name();
    QCOMPARE(names, QStringList({"..", "page_dir"}) + expected);
}

void TFileScanTest::properCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("all upper") << "README.TXT"
                               << "Readme.txt";
    QTest::newRow("blank starts a run") << "MY PAGE.HTM"
                                        << "My Page.htm";
    QTest::newRow("dash does not") << "A-B.HTM"
                                   << "A-b.htm";
    QTest::newRow("mixed stays") << "Index.HTM"
                                 << "Index.HTM";
    QTest::newRow("digits only") << "123"
                                 << "123";
}

void TFileScanTest::properCase()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(ProperCaseName(name), shown);
}

void TFileScanTest::caseSensitiveVolumeKeepsNames()
{
    QVERIFY(writeFile("README.HTM"));
    QVERIFY(!IsCaseInsensitiveVolume(m_dir->path()));
    TqFileRecords records;
    const TFolderScanResult r = ScanFolder(m_dir->path(), {}, records);
    QVERIFY(!r.caseInsensitive);
    QCOMPARE(records.Count(), 1);
    QCOMPARE(records.Items(0)->Name(), QStringLiteral("README.HTM"));
    QCOMPARE(records.Items(0)->FileName(), QStringLiteral("README.HTM"));
}

void TFileScanTest::columnTexts()
{
    QVERIFY(writeFile("t.htm", QByteArray(1234567, 'x')));
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    const struct timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    QCOMPARE(::utimes(QFile::encodeName(m_dir->filePath("t.htm")), times), 0);
    TqFileRecords records;
    QVERIFY(ScanFolder(m_dir->path(), {}, records).opened);
    QCOMPARE(records.Count(), 1);
    const QLocale c = QLocale::c();
    QCOMPARE(ColumnText(*records.Items(0), clSize, c), QStringLiteral("1,234,567"));
    const QString date = ColumnText(*records.Items(0), clDate, c);
    QCOMPARE(date, c.toString(when.date(), QLocale::ShortFormat) + "  05:06");
    TFileTypeCache types;
    types.Describe(*records.Items(0));
    QCOMPARE(records.Items(0)->TypeName(), QMimeDatabase().mimeTypeForName("text/html").comment());
    const auto folder = makeData("sub", 0, 1, QString(), true);
    types.Describe(*folder);
    QCOMPARE(folder->TypeIndex, types.FolderIndex());
    QCOMPARE(ColumnText(*folder, clSize, c), QString());
}

void TFileScanTest::settingsRoundTrip()
{
    const QString path = m_dir->filePath("Pagelens.ini");
    {
        TIniFile ini(path);
        TFileListSettings s;
        s.Mask = "*.gif";
        s.SortBy = clDate;
        s.InvertSort = true;
        s.Details = false;
        s.ShowHS = true;
        s.Save(ini);
        TColumnWidths w;
        w.Widths = {10, 20, 30, 40};
        w.Save(ini, "ColWidths");
        QVERIFY(ini.UpdateFile());
    }
    TIniFile ini(path);
    TFileListSettings s;
    s.Load(ini);
    QCOMPARE(s.Mask, QStringLiteral("*.gif"));
    QCOMPARE(s.SortBy, clDate);
    QVERIFY(s.InvertSort);
    QVERIFY(!s.Details);
    QVERIFY(s.ShowHS);
    QCOMPARE(ini.ReadString("Common", "ShowHS", ""), QStringLiteral("1"));
    TColumnWidths w;
    w.Load(ini, "ColWidths");
    QCOMPARE(w.Widths, (std::array<int, 4>{10, 20, 30, 40}));
}

void TFileScanTest::badStoredValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<int>("nameWidth");
    QTest::newRow("in range") << QByteArray("[File]\nSortBy=3\n[ColWidths]\nclName=80\n") << 3 << 80;
    QTest::newRow("sort too large") << QByteArray("[File]\nSortBy=4\n") << 0 << 150;
    QTest::newRow("sort negative, width negative")
        << QByteArray("[File]\nSortBy=-1\n[ColWidths]\nclName=-5\n") << 0 << 150;
    QTest::newRow("not numbers") << QByteArray("[File]\nSortBy=x\n[ColWidths]\nclName=wide\n") << 0 << 150;
}

void TFileScanTest::badStoredValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, sortBy);
    QFETCH(int, nameWidth);
    QVERIFY(writeFile("Pagelens.ini", text));
    TIniFile ini(m_dir->filePath("Pagelens.ini"));
    QCOMPARE(int(TFileListSettings::ReadSortBy(ini)), sortBy);
    TColumnWidths w;
    w.Load(ini, "ColWidths");
    QCOMPARE(w.Widths[0], nameWidth);
    QCOMPARE(w.Widths[1], 60);
}

void TFileScanTest::stopEarly()
{
    for (int i = 0; i < 2000; ++i)
        QVERIFY(writeFile(QByteArray::number(i) + ".htm"));
    int calls = 0;
    TFolderScanOptions options;
    options.keepGoing = [&calls] { return ++calls < 2; };
    TqFileRecords records;
    const TFolderScanResult r = ScanFolder(m_dir->path(), options, records);
    QVERIFY(r.stopped);
    QVERIFY(records.Count() < 2000);
}

QTEST_GUILESS_MAIN(TFileScanTest)
#include "tst_FileScan.moc"
