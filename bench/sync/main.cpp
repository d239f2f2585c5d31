// SPDX-License-Identifier: GPL-3.0-or-later
// From a link click in the page to another file of the same folder, until the
// file list shows that file selected (synchronisation on), against the
// browser's own navigation to the same page with synchronisation off, in one
// run on one main window, for folders of 1,000, 20,000 and 100,000 files. The
// last line's ratio is the largest of the three.

#include "app/Main.h"
#include "app/BrowserPane.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"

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
constexpr int Rounds = 15;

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

    double worst = 0;
    for (const int count : FileCounts) {
        folder = dir.filePath(QStringLiteral("F%1").arg(count));
        index = folder + QStringLiteral("/index.htm");
        target = folder + QStringLiteral("/target.htm");
        bool ok = writeFile(index, "<html><head><title>Index</title></head><body style=\"margin:0\">"
                                   "<a href=\"target.htm\" style=\"display:block;width:100vw;"
                                   "height:100vh\">to the target</a></body></html>")
                  && writeFile(target, "<html><head><title>Target</title></head><body>B</body></html>");
        for (int i = 0; ok && i < count - 2; ++i)
            ok = writeFile(folder + QStringLiteral("/page%1.htm").arg(i, 6, 10, QLatin1Char('0')), "<p>x</p>");
        if (!ok) {
            std::fprintf(stderr, "cannot write the fixture in %s\n", qPrintable(folder));
            return 1;
        }
        std::vector<double> withSync, withoutSync;
        int failures = 0;
        for (int round = 0; round < Rounds + 1; ++round) {
            for (const bool sync : {true, false}) {
                form.SetSync(sync);
                if (!openIndex()) {
                    ++failures;
                    continue;
                }
                const QString before = tree->Directory();
                const TClickResult r = clickLink();
                const bool right = r.ms >= 0 && (sync ? r.synced : tree->Directory() == before);
                if (!right) {
                    ++failures;
                    continue;
                }
                if (round == 0)
                    continue; // warm-up: the first sync also shows the folder
                (sync ? withSync : withoutSync).push_back(r.ms);
            }
        }
        if (withSync.empty() || withoutSync.empty() || failures > Rounds / 3) {
            std::fprintf(stderr, "the clicks did not reach the page (%d failures)\n", failures);
            return 1;
        }
        const double on = median(withSync), off = median(withoutSync);
        std::printf("folder: %d files (%d listed), %zu clicks each way, %d failed\n", count, list->ItemCount(),
                    withSync.size(), failures);
        std::printf("  browser navigation, sync off (peer):      %8.2f ms median\n", off);
        std::printf("  navigation and sync to the file (ours):   %8.2f ms median\n", on);
        std::printf("  sync adds: %.2f ms (goal <= 20 ms), ratio %.3f\n", on - off, on / off);
        worst = std::max(worst, on / off);
    }
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
