// Lists a folder of 100,000 files the way the file list does and compares it
// with `ls -l` of the same folder in the same run.

#include "filebrowser/FileListSettings.h"
#include "filebrowser/FileScan.h"
#include "filebrowser/qFL.h"
#include "search/MaskSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 100000;

double bestOf(int runs, const std::function<void()> &job)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        job();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

bool makeFolder(const QString &dir)
{
    static const char *exts[] = {".htm", ".html", ".jpg", ".gif", ".txt", ".png", ".css", ".js",
                                 ".jpeg", ".pdf"};
    const QByteArray base = QFile::encodeName(dir);
    for (int i = 0; i < FileCount; ++i) {
        const QByteArray name = base + "/page_" + QByteArray::number(i * 7919 % 1000003) + "_"
            + QByteArray::number(i) + exts[i % 10];
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::ftruncate(fd, off_t(i % 97) * 1031) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFolder(dir.path())) {
        std::fprintf(stderr, "cannot make the test folder\n");
        return 1;
    }
    std::printf("files: %d\n", FileCount);

    auto ls = [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start("ls", {"-l", dir.path()});
        p.waitForFinished(-1);
    };
    ls();   // both sides read a warm cache
    const double lsMs = bestOf(3, ls);
    std::printf("ls -l: %.1f ms\n", lsMs);

    QStringList masks;
    ParseMasks(TFileListSettings::DefaultMask, masks, true, false);
    int listed = 0;
    const double scanMs = bestOf(3, [&] {
        TFolderScanOptions options;
        options.matches = [&masks](const QString &n) { return MatchesMasks(n, masks, true, false); };
        TqFileRecords records;
        ScanFolder(dir.path(), options, records);
        std::vector<TqFileData *> rows(size_t(records.Count()));
        for (int i = 0; i < records.Count(); ++i)
            rows[size_t(i)] = records.Items(i);
        SortFileData(rows, clName, false);
        listed = records.Count();
    });
    std::printf("scan + filter + sort by name: %.1f ms (%d listed), %.2f x ls -l\n", scanMs, listed,
                scanMs / lsMs);

    const size_t heapBefore = heapInUse();
    auto *list = new TQuickFileList;
    list->SetDirWatchEnable(false);
    list->resize(800, 600);
    list->show();
    list->SetMask(TFileListSettings::DefaultMask);
    QCoreApplication::processEvents();
    const double paintMs = bestOf(3, [&] {
        list->RefreshFileList(dir.path());
        list->CurrentView()->viewport()->repaint();
    });
    std::printf("list filled and painted: %.1f ms, %.2f x ls -l\n", paintMs, paintMs / lsMs);
    const double resortMs = bestOf(3, [&] {
        list->SetSortColumn(clDate);
        list->SetSortColumn(clSize);
    }) / 2;
    std::printf("re-sort by another column: %.1f ms\n", resortMs);
    while (!list->TypesComplete())
        QCoreApplication::processEvents();
    const double typeSortMs = bestOf(1, [&] { list->SetSortColumn(clType); });
    std::printf("re-sort by type (types known): %.1f ms\n", typeSortMs);
    const size_t heapAfter = heapInUse();
    std::printf("memory added by the list: %.0f bytes a file (%d items)\n",
                double(heapAfter - heapBefore) / list->ItemCount(), list->ItemCount());
    delete list;
    std::printf("ratio: %.3f\n", scanMs / lsMs);
    return 0;
}
