// SPDX-License-Identifier: GPL-3.0-or-later
// From a link click in the page until the file list shows the linked file
// selected (synchronisation on), against the browser's own navigation to the
// same page with synchronisation off, alternating, on one main window: a link
// to another file of the same folder, and a link into another folder of 1,000,
// 20,000 or 100,000 files, which the file list must then read and show. Each
// row gives medians and minimums. The headline ratio is the largest row's.

#include "app/Main.h"
#include "app/BrowserPane.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"

#include "../BenchStats.h"
#include "../BenchWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int FileCounts[] = {1000, 20000, 100000};
constexpr int Rounds = 10;

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return ::waitUntil(done, timeoutMs, 5);
}

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

struct TClickResult
{
    double ms = -1;      // click to the navigation's completion (and its sync)
    bool synced = false; // the list showed the folder with the file selected then
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TMainForm form(dir.filePath(QStringLiteral("Pagelens.ini")));
    form.resize(900, 640);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    TBrowserPane *browser = form.browser();
    TQuickFileList *list = form.fileListControl();
    TzDirListBox *tree = form.DirList();

    QElapsedTimer clock;
    QString completed;
    double completedAt = -1;
    bool syncedAtCompletion = false;
    QString folder, index, target;
    // Connected after the main window's own handler, so it runs after the sync.
    QObject::connect(browser, &TBrowserPane::navigateCompleted, &app, [&](const QString &address) {
        completed = address;
        completedAt = clock.nsecsElapsed() / 1e6;
        syncedAtCompletion = tree->Directory() == folder && list->SelectedFile() == target;
    });

    auto openIndex = [&]() -> bool {
        completed.clear();
        if (!form.OpenDocument(index))
            return false;
        if (!waitUntil([&] { return completed == index; }, 20000))
            return false;
        pause(150); // painted, so the click lands on the link
        return true;
    };
    auto clickLink = [&]() -> TClickResult {
        TClickResult r;
        completed.clear();
        QWidget *view = browser->WebBrowser()->focusProxy();
        // The pointer rests on the link first, as a user's does.
        QTest::mouseMove(view, view->rect().center());
        pause(20);
        clock.start();
        QTest::mousePress(view, Qt::LeftButton, {}, view->rect().center());
        QTest::mouseRelease(view, Qt::LeftButton, {}, view->rect().center());
        if (waitUntil([&] { return completed == target; }, 10000)) {
            r.ms = completedAt;
            r.synced = syncedAtCompletion;
        }
        return r;
    };

    const QString start = dir.filePath(QStringLiteral("start"));
    printHeader();
    double worst = 0;
    for (const int count : FileCounts) {
        const QString big = dir.filePath(QStringLiteral("F%1").arg(count));
        bool ok = writeFile(big + QStringLiteral("/index.htm"),
                            "<html><head><title>Index</title></head><body style=\"margin:0\">"
                            "<a href=\"target.htm\" style=\"display:block;width:100vw;"
                            "height:100vh\">to the target</a></body></html>")
                  && writeFile(big + QStringLiteral("/target.htm"),
                               "<html><head><title>Target</title></head><body>B</body></html>")
                  && writeFile(start + QStringLiteral("/to%1.htm").arg(count),
                               QStringLiteral("<html><head><title>Start</title></head><body style=\"margin:0\">"
                                              "<a href=\"../F%1/target.htm\" style=\"display:block;width:100vw;"
                                              "height:100vh\">into the big folder</a></body></html>")
                                   .arg(count)
                                   .toUtf8());
        for (int i = 0; ok && i < count - 2; ++i)
            ok = writeFile(big + QStringLiteral("/page%1.htm").arg(i, 6, 10, QLatin1Char('0')), "<p>x</p>");
        if (!ok) {
            std::fprintf(stderr, "cannot write the fixture in %s\n", qPrintable(big));
            return 1;
        }
        for (const bool across : {false, true}) {
            folder = big;
            index = across ? start + QStringLiteral("/to%1.htm").arg(count) : big + QStringLiteral("/index.htm");
            target = big + QStringLiteral("/target.htm");
            TBenchSample withSync, withoutSync;
            int failures = 0;
            for (int round = 0; round < Rounds + 1; ++round) {
                for (int side = 0; side < 2; ++side) {
                    const bool sync = (side == 0) == (round % 2 == 0);
                    form.SetSync(sync);
                    if (!openIndex()) {
                        ++failures;
                        continue;
                    }
                    const QString before = tree->Directory();
                    TClickResult r = clickLink();
                    if (sync && r.ms >= 0 && !r.synced) {
                        // The list of a big folder may come after the load: the
                        // time is that of the file shown selected.
                        if (waitUntil([&] { return tree->Directory() == folder && list->SelectedFile() == target; },
                                      20000)) {
                            r.ms = clock.nsecsElapsed() / 1e6;
                            r.synced = true;
                        }
                    }
                    const bool right = r.ms >= 0 && (sync ? r.synced : tree->Directory() == before);
                    if (!right) {
                        ++failures;
                        continue;
                    }
                    if (round == 0)
                        continue; // warm-up: the first sync also shows the folder
                    (sync ? withSync : withoutSync).add(r.ms);
                }
            }
            if (withSync.ms.empty() || withoutSync.ms.empty() || failures > Rounds / 3) {
                std::fprintf(stderr, "the clicks did not reach the page (%d failures)\n", failures);
                return 1;
            }
            const QString row = across ? QStringLiteral("into another folder of %1").arg(count)
                                       : QStringLiteral("within a folder of %1").arg(count);
            worst = std::max(worst, printRow(row, QStringLiteral("sync off"), withSync, withoutSync));
        }
    }
    std::printf("ours: click to the file shown selected in the list; peer: the same click with sync off, "
                "to the navigation's completion\n");
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
