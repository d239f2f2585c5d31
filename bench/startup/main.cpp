// SPDX-License-Identifier: GPL-3.0-or-later
// bench_startup: time from process start to the sample page's load finished, and
// the peak resident memory of the process with its web engine helpers, for
// Pagelens' browser pane and for a bare QWebEngineView program. Runs alternate
// so that both see the same disk cache; medians are compared.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

struct Run
{
    double ms = 0;
    double rssKiB = 0;
    bool ok = false;
};

Run runProbe(const QString &program, const QString &page)
{
    Run run;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {page});
    while (process.waitForReadyRead(30000)) {
        const QByteArray line = process.readLine();
        if (line.startsWith("loaded ")) {
            run.ms = double(timer.nsecsElapsed()) / 1e6;
            const QList<QByteArray> fields = line.trimmed().split(' ');
            run.ok = fields.value(1) == "1";
            run.rssKiB = fields.value(3).toDouble();
            break;
        }
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString page = QStringLiteral(PAGELENS_SOURCE_DIR "/examples/site/index.htm");
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    runProbe(QStringLiteral(PROBE_PEER), page); // warm the disk cache
    QList<double> oursMs, oursRss, peerMs, peerRss;
    for (int i = 0; i < rounds; ++i) {
        const Run ours = runProbe(QStringLiteral(PROBE_PAGELENS), page);
        const Run peer = runProbe(QStringLiteral(PROBE_PEER), page);
        if (!ours.ok || !peer.ok) {
            std::fprintf(stderr, "a probe did not load %s\n", qPrintable(page));
            return 1;
        }
        oursMs << ours.ms;
        oursRss << ours.rssKiB;
        peerMs << peer.ms;
        peerRss << peer.rssKiB;
    }
    const double tOurs = median(oursMs), tPeer = median(peerMs);
    const double rOurs = median(oursRss), rPeer = median(peerRss);
    std::printf("rounds: %d (medians)\n", rounds);
    std::printf("pagelens: start to loaded %.1f ms, peak RSS %.1f MiB\n", tOurs, rOurs / 1024);
    std::printf("peer (bare QWebEngineView): start to loaded %.1f ms, peak RSS %.1f MiB\n", tPeer, rPeer / 1024);
    std::printf("rss ratio: %.3f\n", rPeer > 0 ? rOurs / rPeer : 0.0);
    std::printf("ratio: %.3f\n", tPeer > 0 ? tOurs / tPeer : 0.0);
    return 0;
}
