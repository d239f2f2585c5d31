// SPDX-License-Identifier: GPL-3.0-or-later
// Lists a folder of 100,000 files the way the file list does and compares it
// with `ls -l` of the same folder in the same run; then, with all 100,000
// files listed and the list scrolled to the middle, changes one file from
// outside and compares the rescan that follows with showing the folder anew.
// The last line's ratio is that rescan's time over the full scan's.

#include "filebrowser/FileListSettings.h"
#include "filebrowser/FileScan.h"
#include "filebrowser/qFL.h"
#include "framework/MaskSearch.h"

#include "../BenchWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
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
    static const char *exts[] = {".htm", ".html", ".jpg", ".gif", ".txt", ".png", ".css", ".js", ".jpeg", ".pdf"};
    const QByteArray base = QFile::encodeName(dir);
    for (int i = 0; i < FileCount; ++i) {
        const QByteArray name =
            base + "/page_" + QByteArray::number(i * 7919 % 1000003) + "_" + QByteArray::number(i) + exts[i % 10];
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

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return ::waitUntil(done, timeoutMs, 2);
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
    ls(); // both sides read a warm cache
    const double lsMs = bestOf(3, ls);
    std::printf("ls -l: %.1f ms\n", lsMs);

    QStringList masks;
    ParseMasks(TFileListSettings::DefaultMask, masks, true, false);
    int listed = 0;
    const double scanMs = bestOf(3, [&] {
        TFolderScanOptions options;
        options.matches = [&masks](const QString &n) { return MatchesMasks(n, masks, true, false); };
        TqRows rows;
        ReadFolder(dir.path(), options, [&rows](std::unique_ptr<TqFileData> d) { rows.push_back(std::move(d)); });
        SortFileData(rows, clName, false);
        listed = int(rows.size());
    });
    std::printf("scan + filter + sort by name: %.1f ms (%d listed), %.2f x ls -l\n", scanMs, listed, scanMs / lsMs);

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
    const double resortMs = bestOf(3,
                                   [&] {
                                       list->SetSortColumn(clDate);
                                       list->SetSortColumn(clSize);
                                   })
                            / 2;
    std::printf("re-sort by another column: %.1f ms\n", resortMs);
    while (!list->TypesComplete())
        QCoreApplication::processEvents();
    const double typeSortMs = bestOf(1, [&] { list->SetSortColumn(clType); });
    std::printf("re-sort by type (types known): %.1f ms\n", typeSortMs);
    const size_t heapAfter = heapInUse();
    std::printf("memory added by the list: %.0f bytes a file (%d items)\n",
                double(heapAfter - heapBefore) / list->ItemCount(), list->ItemCount());
    std::printf("scan + sort / ls -l: %.3f (goal <= 0.5); %.0f bytes a file (goal <= 300)\n", scanMs / lsMs,
                double(heapAfter - heapBefore) / list->ItemCount());

    // Every file listed, the list scrolled to the middle, the watcher on.
    QTemporaryDir empty;
    list->SetMask(QStringLiteral("*"));
    list->SetDirWatchEnable(true);
    const double fullMs = bestOf(3, [&] {
        list->RefreshFileList(empty.path());
        list->RefreshFileList(dir.path());
        list->CurrentView()->viewport()->repaint();
    });
    QTreeView *view = list->ReportView();
    const int middle = list->ItemCount() / 2;
    view->scrollTo(list->Model()->index(middle, 0), QAbstractItemView::PositionAtTop);
    list->SelectItem(middle + 3);
    view->viewport()->repaint();
    auto topName = [&] { return list->Record(view->indexAt(QPoint(2, 2)).row())->Name; };
    const QString topBefore = topName();
    const int scrollBefore = view->verticalScrollBar()->value();
    std::printf("full scan of %d files (the folder shown anew: read, sort, rows): %.1f ms\n", list->ItemCount(),
                fullMs);

    QElapsedTimer clock;
    double rescanMs = -1;
    bool updated = false;
    QObject::connect(list, &TQuickFileList::OnDirWatchBeforeUpdate, list, [&](bool *) { clock.start(); });
    QObject::connect(list, &TQuickFileList::OnDirWatchAfterUpdate, list, [&] {
        list->CurrentView()->viewport()->repaint();
        rescanMs = clock.nsecsElapsed() / 1e6;
        updated = true;
    });
    double bestRescan = 1e300;
    TFileListModel::TChangeCounts counts;
    for (int round = 0; round < 5; ++round) {
        // Another file each time, written from outside the program.
        const QString name = list->Record((round * 9973) % list->ItemCount())->Name;
        updated = false;
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        if (!waitUntil([&] { return updated; }, 10000)) {
            std::fprintf(stderr, "no rescan followed the change\n");
            return 1;
        }
        if (rescanMs < bestRescan) {
            bestRescan = rescanMs;
            counts = list->Model()->LastChange();
        }
    }
    const QString topAfter = topName();
    const int scrollAfter = view->verticalScrollBar()->value();
    std::printf("rescan after one file changed (ours): %.2f ms, rows changed %d "
                "(%d inserted, %d removed, %d changed, %d moved), goal <= 10\n",
                bestRescan, counts.total(), counts.inserted, counts.removed, counts.changed, counts.moved);
    std::printf("scroll position kept: %s (top row '%s' before, '%s' after; scroll %d before, %d after); "
                "selection '%s'\n",
                topBefore == topAfter && scrollBefore == scrollAfter ? "yes" : "NO", qPrintable(topBefore),
                qPrintable(topAfter), scrollBefore, scrollAfter, qPrintable(list->SelectedName()));

    // "R&efresh directory" reads the whole folder again and still changes only what changed.
    const double refreshMs = bestOf(3, [&] {
        list->Rescan();
        list->CurrentView()->viewport()->repaint();
    });
    std::printf("refresh of the shown folder (whole folder read, difference applied): %.1f ms, rows changed %d, "
                "top row '%s'\n",
                refreshMs, list->Model()->LastChange().total(), qPrintable(topName()));
    std::printf("rescan / full scan: %.3f (goal <= 0.3)\n", bestRescan / fullMs);
    delete list;
    std::printf("ratio: %.3f\n", bestRescan / fullMs);
    return 0;
}
