// SPDX-License-Identifier: GPL-3.0-or-later
// bench_startup: the program itself (the pagelens executable, from a copy with
// its own settings and home) against a bare QWebEngineView program, both
// opening a copy of the sample site's start page whose load event writes the
// pictures and styles it shows into its title. A watch on the display's window
// names (xdotool) times both alike: from process start to a window whose name
// carries that title, which must be the same on both sides. Runs alternate;
// medians and minimums; then the peak resident memory of each process tree.
// Needs a display (make bench runs it under xvfb-run).
#include "ProbeReport.h"

#include "../BenchStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The window names on the display that contain `text`; empty when none.
QString windowNamed(const QString &text)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), {"search", "--name", text, "getwindowname", "%@"});
    xdo.waitForFinished(10000);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

struct TRun
{
    double ms = -1;
    double rssKiB = 0;
    QString title;
};

TRun runOnce(const QString &program, const QStringList &args, const QString &home)
{
    TRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        const QString name = windowNamed(QStringLiteral("shown:"));
        if (!name.isEmpty()) {
            run.ms = clock.nsecsElapsed() / 1e6;
            static const QRegularExpression shown(QStringLiteral("shown: \\d+ styles, \\d+ links"));
            run.title = shown.match(name).captured();
            run.rssKiB = double(treePeakRssKiB(process.processId()));
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    // The next run must not find this one's window.
    for (int i = 0; i < 100 && !windowNamed(QStringLiteral("shown:")).isEmpty(); ++i)
        QThread::msleep(20);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    QTemporaryDir work;
    const QString site = work.filePath(QStringLiteral("site"));
    // The sample site, its start page reporting what it shows once loaded.
    if (QProcess::execute(QStringLiteral("cp"), {"-r", PAGELENS_SOURCE_DIR "/examples/site", site}) != 0) {
        std::fprintf(stderr, "cannot copy the sample site\n");
        return 1;
    }
    QFile index(site + QStringLiteral("/index.htm"));
    if (!index.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the start page\n");
        return 1;
    }
    QByteArray text = index.readAll();
    index.close();
    text.replace("</head>", "<script>addEventListener('load', () => { document.title = 'shown: ' +"
                            " document.styleSheets.length + ' styles, ' + document.links.length + ' links'; });"
                            "</script>\n</head>");
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || index.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write the start page\n");
        return 1;
    }
    index.close();
    const QString page = site + QStringLiteral("/index.htm");

    // The program from a folder of its own: its settings file lives beside it.
    const QString exe = work.filePath(QStringLiteral("bin/pagelens"));
    QDir().mkpath(work.filePath(QStringLiteral("bin")));
    if (!QFile::copy(QStringLiteral(PAGELENS_EXE), exe)) {
        std::fprintf(stderr, "cannot copy the program\n");
        return 1;
    }
    const QString home = work.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto ours = [&] { return runOnce(exe, {page}, home); };
    auto peer = [&] { return runOnce(QStringLiteral(PROBE_PEER), {page}, home); };
    // Once each, untimed: both must show the page alike (and the caches are warm).
    const TRun first = ours(), second = peer();
    if (first.ms < 0 || second.ms < 0 || first.title != second.title) {
        std::fprintf(stderr, "the programs differ: Pagelens '%s', bare view '%s'\n", qPrintable(first.title),
                     qPrintable(second.title));
        return 1;
    }
    std::printf("both show \"%s\"\n", qPrintable(first.title));
    TBenchSample oursMs, peerMs, oursRss, peerRss;
    const bool ok = interleave(
        rounds, false,
        [&] {
            const TRun r = ours();
            oursRss.add(r.rssKiB / 1024);
            return r.title == first.title ? r.ms : -1;
        },
        [&] {
            const TRun r = peer();
            peerRss.add(r.rssKiB / 1024);
            return r.title == first.title ? r.ms : -1;
        },
        oursMs, peerMs);
    if (!ok) {
        std::fprintf(stderr, "a run did not show the page\n");
        return 1;
    }
    TBenchSample oursCold, peerCold;
    const bool cold = canDropCaches();
    if (cold)
        interleave(
            3, true, [&] { return ours().ms; }, [&] { return peer().ms; }, oursCold, peerCold);
    printHeader();
    if (cold)
        printRow(QStringLiteral("start to page shown, cold"), QStringLiteral("bare view"), oursCold, peerCold);
    else
        std::printf("no cold row: dropping the page cache needs root\n");
    printRow(QStringLiteral("peak RSS, MiB (not ms)"), QStringLiteral("bare view"), oursRss, peerRss);
    const double ratio = printRow(QStringLiteral("start to page shown"), QStringLiteral("bare view"), oursMs, peerMs);
    std::printf("ours: the pagelens program; peer: a bare QWebEngineView program; file: URL\n");
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
