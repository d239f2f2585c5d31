// SPDX-License-Identifier: GPL-3.0-or-later
// The file search against ripgrep, process against process: pagelens-search
// (the engine as a program of its own, on its default threads) against `rg -l`
// on its default threads, on /usr/include, /usr/share and a generated tree,
// warm and with the page cache dropped before each run (root only). Before any
// time counts, both hit sets must equal grep's and ours must come in the one
// walk's order on every thread count. Runs alternate, nine warm rounds and
// five cold ones (each run after its own drop); each row gives the median and
// the minimum. The headline ratio is the worst row's. Then the
// Find Files window: Start to the last hit shown against the engine alone, how
// long the window ever waits while 100,000 hits arrive, and how soon Stop ends
// a run that has a full pool.

#include "search/Search.h"
#include "search/SearchEngine.h"
#include "search/SearchResults.h"
#include "search/SearchRunner.h"

#include "../BenchStats.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Query
{
    QString name;
    QString folder;       // with a trailing "/"
    QStringList includes; // file masks, also the grep and rg globs
    QString text;
};

QStringList runTool(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    *ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() <= 1; // 1: nothing found
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TSearchParams paramsOf(const Query &q, int threads)
{
    TSearchParams p;
    p.startFolder = q.folder;
    p.maskText = q.includes.join(QLatin1Char(';'));
    p.text = q.text;
    p.wholeWords = true;
    p.threads = threads;
    return p;
}

QStringList ours(const Query &q, int threads)
{
    QStringList hits;
    TSearchEngine engine(paramsOf(q, threads), nullptr);
    engine.setResultHandler([&](const TSearchHit &h) { hits << h.path; });
    engine.RunSearch();
    return hits;
}

QStringList oursArgs(const Query &q, int threads)
{
    QStringList a;
    if (threads > 0)
        a << "-j" << QString::number(threads);
    return a << q.includes.join(QLatin1Char(';')) << q.text << q.folder;
}

QStringList grepArgs(const Query &q)
{
    // The first of --include/--exclude decides for names that match neither.
    QStringList a{"-r", "-l", "-i", "-w", "-F", "-a", "-D", "skip"};
    for (const QString &m : q.includes)
        a << QStringLiteral("--include=%1").arg(m);
    return a << "--exclude=.*"
             << "--exclude-dir=.*"
             << "-e" << q.text << q.folder;
}

QStringList rgArgs(const Query &q, bool oneThread)
{
    // No ignore files, hidden entries skipped as ours are, binary files
    // searched as text, names matched ignoring case as ours are.
    QStringList a{"-l", "-i", "-w", "-F", "-a", "--no-ignore", "--no-messages"};
    if (oneThread)
        a.prepend("-j1");
    for (const QString &m : q.includes)
        a << "--iglob" << m;
    return a << "-e" << q.text << q.folder;
}

QSet<QString> cleaned(const QStringList &paths, bool dropLinks)
{
    QSet<QString> set;
    for (const QString &p : paths)
        if (!dropLinks || !QFileInfo(p).isSymLink()) // grep -r skips links met on the way
            set.insert(QDir::cleanPath(p));
    return set;
}

bool makeTree(const QString &root, int files)
{
    QRandomGenerator rng(20240501);
    static const char *const words[] = {"alpha",  "beta",   "gamma",    "delta", "value",  "index",
                                        "struct", "return", "template", "class", "public", "static",
                                        "const",  "void",   "size",     "name",  "space"};
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/d%2/e%3").arg(root).arg(i % 50).arg(i % 7);
        if (i < 350 && !QDir().mkpath(folder))
            return false;
        static const char *const ext[] = {".h", ".txt", ".c", ".htm"};
        QFile f(QStringLiteral("%1/f%2%3").arg(folder).arg(i).arg(ext[i % 4]));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Mixed sizes: most small, some tens of KiB, a few of several MiB.
        const int r = int(rng.bounded(1000));
        const qint64 size = r < 900   ? 200 + rng.bounded(8000)
                            : r < 995 ? 20000 + rng.bounded(200000)
                                      : 2000000 + rng.bounded(4000000);
        QByteArray data;
        data.reserve(size + 64);
        const int plant = int(rng.bounded(10)); // where "namespace" goes, if anywhere
        while (data.size() < size) {
            data += words[rng.bounded(int(std::size(words)))];
            data += rng.bounded(12) ? " " : "\n";
        }
        if (plant == 0)
            data.insert(int(rng.bounded(int(data.size()))), " Namespace ");
        else if (plant == 1)
            data.insert(int(rng.bounded(int(data.size()))), " namespaces "); // not a whole word
        else if (plant == 2)
            data.append("\nnamespace");
        if (f.write(data) != data.size())
            return false;
    }
    return true;
}

bool makeFlatTree(const QString &root, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/d%2").arg(root).arg(i / 1000);
        if (i % 1000 == 0 && !QDir().mkpath(folder))
            return false;
        QFile f(QStringLiteral("%1/page%2.htm").arg(folder).arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// One search typed into the window: from the click on Start until the run is
// done and the list has painted its last rows. `longestWait`: the longest the
// event loop went without turning, measured by a timer that wants to fire
// every millisecond.
struct WindowRun
{
    double ms = 0;
    double longestWait = 0;
    int rows = 0;
};

WindowRun runWindow(TSearchForm &form, const QString &mask, const QString &folder, const QString &text)
{
    form.MaskCB->setEditText(mask);
    form.PathCB->setEditText(folder);
    form.FindTextCheck->setChecked(!text.isEmpty());
    form.TextCB->setEditText(text);
    form.WholeCheck->setChecked(true);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    double lastTick = 0, longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = msSince(clock);
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    bool done = false, paintPending = false;
    double doneAt = 0, paintedAt = 0;
    QAbstractItemModel *model = form.FilesLB->model();
    auto inserted = QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { paintPending = true; });
    auto finished = QObject::connect(&form, &TSearchForm::searchFinished, [&] {
        done = true;
        doneAt = msSince(clock);
    });
    struct PaintWatch : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const bool r = QObject::eventFilter(o, e);
            if (e->type() == QEvent::Paint)
                painted();
            return r;
        }
    } watch;
    watch.painted = [&] {
        paintPending = false;
        paintedAt = msSince(clock);
    };
    form.FilesLB->viewport()->installEventFilter(&watch);

    clock.start();
    ticker.start(1);
    form.StartStopBtn->click();
    QElapsedTimer limit;
    limit.start();
    while ((!done || paintPending) && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    form.FilesLB->viewport()->removeEventFilter(&watch);
    QObject::disconnect(inserted);
    QObject::disconnect(finished);
    return {std::max(doneAt, paintedAt), longest, form.FilesLB->count()};
}

// How long a run with a full pool takes to end after Stop: the runner asked
// to stop `after` ms into a run that reads every byte of the tree.
double stopLatency(const QString &folder, int after)
{
    TSearchRunner runner;
    TSearchParams p;
    p.startFolder = folder;
    p.text = QStringLiteral("absent-from-every-file");
    QElapsedTimer clock;
    double stoppedAt = -1, endedAt = -1;
    QEventLoop loop;
    QObject::connect(&runner, &TSearchRunner::finished, [&] {
        endedAt = msSince(clock);
        loop.quit();
    });
    QTimer stopper;
    stopper.setSingleShot(true);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        stoppedAt = msSince(clock);
        runner.requestStop();
    });
    stopper.start(after);
    clock.start();
    runner.start(p);
    loop.exec();
    return stoppedAt < 0 ? -1 : endedAt - stoppedAt; // -1: the run ended first
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines in order with Qt's own messages
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    std::printf("generating 20000 files and 100000 empty pages ...\n");
    std::fflush(stdout);
    if (!tmp.isValid() || !makeTree(tmp.filePath("tree"), 20000) || !makeFlatTree(tmp.filePath("pages"), 100000)) {
        std::fprintf(stderr, "cannot make the generated trees\n");
        return 1;
    }
    const QList<Query> queries{
        {"/usr/include", "/usr/include/", {"*.h"}, "namespace"},
        {"/usr/share", "/usr/share/", {"*.txt", "*.xml", "*.html", "*.py"}, "namespace"},
        {"generated", tmp.filePath("tree") + "/", {"*.h", "*.txt", "*.c", "*.htm"}, "namespace"},
    };
    const int threads = TSearchEngine::DefaultThreadCount();
    const QString engineExe = QStringLiteral(PAGELENS_SEARCH_EXE);
    std::printf("pagelens-search on %d threads (of %d cores, at most %d), rg on its default threads\n", threads,
                QThread::idealThreadCount(), TSearchEngine::MaxThreads);
    const bool cold = canDropCaches();
    printHeader();

    double worst = 0;
    for (const Query &q : queries) {
        bool ok = false;
        const QStringList grepList = runTool("grep", grepArgs(q), &ok);
        const QSet<QString> grepSet = cleaned(grepList, false);
        if (!ok) {
            std::fprintf(stderr, "grep failed on %s\n", qPrintable(q.name));
            return 1;
        }
        QStringList walkOrder;
        for (int t : {threads, 1}) {
            const QStringList list = runTool(engineExe, oursArgs(q, t), &ok);
            if (!ok) {
                std::fprintf(stderr, "pagelens-search failed on %s\n", qPrintable(q.name));
                return 1;
            }
            const QSet<QString> ourSet = cleaned(list, true);
            if (ourSet != grepSet) {
                std::fprintf(stderr, "%s, %d threads: hit sets differ: ours %lld, grep %lld\n", qPrintable(q.name), t,
                             qlonglong(ourSet.size()), qlonglong(grepSet.size()));
                for (const QString &p : ourSet - grepSet)
                    std::fprintf(stderr, "  only ours: %s\n", qPrintable(p));
                for (const QString &p : grepSet - ourSet)
                    std::fprintf(stderr, "  only grep: %s\n", qPrintable(p));
                return 1;
            }
            if (!walkOrder.isEmpty() && list != walkOrder) {
                std::fprintf(stderr, "%s: the order on %d threads differs from the one walk's\n", qPrintable(q.name),
                             threads);
                return 1;
            }
            walkOrder = list;
        }
        if (ours(q, threads) != walkOrder) {
            std::fprintf(stderr, "%s: the engine in-process differs from the program\n", qPrintable(q.name));
            return 1;
        }
        const QSet<QString> rgSet = cleaned(runTool("rg", rgArgs(q, false), &ok), true);
        if (!ok || rgSet != grepSet) {
            std::fprintf(stderr, "%s: rg finds %lld, grep %lld\n", qPrintable(q.name), qlonglong(rgSet.size()),
                         qlonglong(grepSet.size()));
            return 1;
        }
        std::printf("%s, \"%s\" whole words, %s: %lld hits, the same set as grep's and rg's, in walk order\n",
                    qPrintable(q.name), qPrintable(q.text), qPrintable(q.includes.join(';')),
                    qlonglong(grepSet.size()));
        for (const bool dropped : {false, true}) {
            if (dropped && !cold)
                continue;
            TBenchSample oursMs, rgMs;
            bool k = true;
            interleave(
                dropped ? 5 : 9, dropped, [&] { return msOf([&] { runTool(engineExe, oursArgs(q, 0), &k); }); },
                [&] { return msOf([&] { runTool("rg", rgArgs(q, false), &k); }); }, oursMs, rgMs);
            worst = std::max(worst, printRow(q.name + (dropped ? " cold" : " warm"), "rg -l", oursMs, rgMs));
        }
    }
    if (!cold)
        std::printf("no cold rows: dropping the page cache needs root\n");

    // The window, on the same /usr/include search.
    TSearchForm form;
    form.resize(700, 500);
    form.ShowFindFiles();
    const int expected = int(ours(queries[0], threads).size());
    const int runs = 7;
    WindowRun best;
    best.ms = 1e30;
    double engineAlone = 1e30;
    for (int r = 0; r < 2 * runs; ++r) { // a few milliseconds each: more turns, less noise
        // The engine as the window's runner drives it, in turns with the window.
        QElapsedTimer t;
        t.start();
        QList<TSearchHit> hits;
        TSearchEngine engine(paramsOf(queries[0], threads), nullptr);
        engine.setResultHandler([&](const TSearchHit &h) { hits.append(h); });
        engine.RunSearch();
        engineAlone = std::min(engineAlone, msSince(t));
        const WindowRun w = runWindow(form, "*.h", "/usr/include", "namespace");
        if (w.rows != expected) {
            std::fprintf(stderr, "window: %d rows, the engine finds %d\n", w.rows, expected);
            return 1;
        }
        if (w.ms < best.ms)
            best = w;
    }
    const double windowRatio = best.ms / engineAlone;
    std::printf("window, /usr/include: %d rows, Start to last hit shown and run done %.1f ms,"
                " engine alone %.1f ms\n",
                best.rows, best.ms, engineAlone);
    std::printf("  ratio to the engine: %.3f (goal <= 1.2)\n", windowRatio);

    const WindowRun many = runWindow(form, "*", tmp.filePath("pages"), QString());
    if (many.rows != 100000) {
        std::fprintf(stderr, "window: %d rows of 100000\n", many.rows);
        return 1;
    }
    std::printf("window, 100000 hits: shown in %.1f ms, the event loop waited at most %.1f ms\n", many.ms,
                many.longestWait);

    double worstStop = 0;
    int stops = 0;
    for (int after : {2, 10, 30}) {
        const double latency = stopLatency(tmp.filePath("tree"), after);
        stops += latency >= 0;
        worstStop = std::max(worstStop, latency);
    }
    if (stops == 0) {
        std::fprintf(stderr, "stop: every run ended before its Stop\n");
        return 1;
    }
    std::printf("stop, %d threads reading the generated tree: %d runs ended at most %.1f ms"
                " after Stop (goal <= 50)\n",
                threads, stops, worstStop);

    std::printf("ratio: %.3f\n", worst);
    return 0;
}
