// SPDX-License-Identifier: GPL-3.0-or-later
// Lists folders of 100,000 and 1,000,000 files with every file shown (mask
// "*") the way the file list does (read, one status a file, sort by name; as
// the program pagelens-list, printing a line a file) and compares it with
// `ls -l` and with `find -printf` (one status a file, no sort) of the same
// folder, process against process, alternating, warm and with the page cache
// dropped before each run (root only); the listed names must equal find's
// first. Then
// the memory the filled list holds a file (all anonymous memory), and
// the rescan after one file changes from outside, timed from the change.
// The headline ratio is the scan against find at the largest folder.
//
// bench_folder [FILES...] lists folders of those sizes instead.

#include "filebrowser/qFL.h"

#include "../BenchStats.h"
#include "../BenchWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool makeFolder(const QString &dir, int files)
{
    static const char *exts[] = {".htm", ".html", ".jpg", ".gif", ".txt", ".png", ".css", ".js", ".jpeg", ".pdf"};
    const QByteArray base = QFile::encodeName(dir);
    for (int i = 0; i < files; ++i) {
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

// The process's anonymous memory (every malloc arena, mapped blocks and all),
// after what malloc can give back is given back. The list's records are made
// on reader threads, in arenas of their own that mallinfo2 does not count.
size_t heapInUse()
{
    malloc_trim(0);
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Anonymous:"))
            return size_t(line.mid(10).trimmed().split(' ').first().toULongLong()) * 1024;
    return 0;
}

QStringList runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    const bool cold = canDropCaches();
    double headline = 0;
    for (const int files : sizes) {
        QTemporaryDir dir;
        std::printf("== %d files\n", files);
        std::fflush(stdout);
        if (!dir.isValid() || !makeFolder(dir.path(), files)) {
            std::fprintf(stderr, "cannot make the test folder\n");
            return 1;
        }
        const QStringList lsArgs{"-l", dir.path()};
        const QStringList findArgs{dir.path(), "-mindepth", "1", "-maxdepth", "1", "-printf", "%M %s %T@ %f\n"};
        // The same files on both sides before any time counts.
        QSet<QString> found;
        for (const QString &line : runTool("find", findArgs))
            found.insert(line.section(QLatin1Char(' '), 3));
        const QString ourProgram = QStringLiteral(PAGELENS_LIST_EXE);
        const QStringList ourArgs{dir.path()};
        QSet<QString> listed;
        for (const QString &line : runTool(ourProgram, ourArgs))
            listed.insert(line.section(QLatin1Char(' '), 3));
        if (listed != found || int(found.size()) != files) {
            std::fprintf(stderr, "the scan lists %lld files, find %lld\n", qlonglong(listed.size()),
                         qlonglong(found.size()));
            return 1;
        }
        const qsizetype lsLines = runTool("ls", lsArgs).size();
        if (lsLines != files + 1) { // and its "total" line
            std::fprintf(stderr, "ls -l lists %lld lines\n", qlonglong(lsLines));
            return 1;
        }
        auto tool = [](const QString &program, const QStringList &args) {
            return [program, args] {
                return msOf([&] {
                    QProcess p;
                    p.setStandardOutputFile(QProcess::nullDevice());
                    p.start(program, args);
                    p.waitForFinished(-1);
                });
            };
        };
        const auto ours = tool(ourProgram, ourArgs);
        printHeader();
        for (const bool dropped : {false, true}) {
            if (dropped && !cold)
                continue;
            const int rounds = dropped ? 3 : 7;
            const QString suffix = dropped ? QStringLiteral(" cold") : QStringLiteral(" warm");
            TBenchSample a, lsMs, b, findMs;
            interleave(rounds, dropped, ours, tool("ls", lsArgs), a, lsMs);
            printRow(QStringLiteral("%1 files, scan+sort%2").arg(files).arg(suffix), "ls -l", a, lsMs);
            interleave(rounds, dropped, ours, tool("find", findArgs), b, findMs);
            const double r =
                printRow(QStringLiteral("%1 files, scan+sort%2").arg(files).arg(suffix), "find -printf", b, findMs);
            if (!dropped)
                headline = r;
        }
        if (!cold)
            std::printf("no cold rows: dropping the page cache needs root\n");

        // The list itself, every file shown.
        const size_t heapBefore = heapInUse();
        auto *list = new TQuickFileList;
        list->SetDirWatchEnable(true);
        list->resize(800, 600);
        list->show();
        list->SetMask(QStringLiteral("*"));
        QCoreApplication::processEvents();
        const double fullMs = msOf([&] {
            list->RefreshFileList(dir.path());
            list->CurrentView()->viewport()->repaint();
        });
        while (!list->TypesComplete())
            QCoreApplication::processEvents();
        const size_t heapAfter = heapInUse();
        std::printf("list filled and painted: %.1f ms; memory %.0f bytes a file, all anonymous memory "
                    "(%d items, goal <= 200)\n",
                    fullMs, double(heapAfter - heapBefore) / list->ItemCount(), list->ItemCount());

        QTreeView *view = list->ReportView();
        const int middle = list->ItemCount() / 2;
        view->scrollTo(list->Model()->index(middle, 0), QAbstractItemView::PositionAtTop);
        list->SelectItem(middle + 3);
        view->viewport()->repaint();
        QElapsedTimer clock;
        double rescanMs = -1;
        bool updated = false;
        QObject::connect(list, &TQuickFileList::OnDirWatchAfterUpdate, list, [&] {
            list->CurrentView()->viewport()->repaint();
            rescanMs = clock.nsecsElapsed() / 1e6;
            updated = true;
        });
        TBenchSample rescans;
        for (int round = 0; round < 5; ++round) {
            // Another file each time, written from outside the program; the
            // clock runs from the change to the repainted list.
            const QString name = list->Record((round * 9973) % list->ItemCount())->Name();
            updated = false;
            clock.start();
            const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
            if (!waitUntil([&] { return updated; }, 10000)) {
                std::fprintf(stderr, "no rescan followed the change\n");
                return 1;
            }
            rescans.add(rescanMs);
        }
        // The watcher gathers changes for its delay before the rescan starts
        // (one rescan for a burst of changes); the rest is the rescan.
        std::printf("rescan after one file changed, from the change to the repainted list: %.2f / %.2f ms "
                    "median / min (of which %d ms the watcher's gathering delay), against %.1f ms showing the "
                    "folder anew\n",
                    rescans.median(), rescans.min(), list->DirWatchThread()->Delay(), fullMs);
        delete list;
    }
    std::printf("peers: ls -l and find -printf (coreutils, findutils), processes as ours is\n");
    std::printf("ratio: %.3f\n", headline);
    return 0;
}
