// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark reports: both sides run the same work, alternating
// (ours first in one round, the peer first in the next), and each row shows
// the median and the minimum of both and the ratio of the medians. Cold rows
// drop the page cache before every run, which only root may do.

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

struct TBenchSample
{
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median() const
    {
        if (ms.empty())
            return 0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

// Drops the page cache, dentries and inodes; false when not permitted.
inline bool dropCaches()
{
    ::sync();
    std::ofstream out("/proc/sys/vm/drop_caches");
    if (!out)
        return false;
    out << "3\n";
    out.flush();
    return bool(out);
}

// Whether this run may drop caches, asked once; a benchmark prints why a cold
// row is missing when it may not.
inline bool canDropCaches()
{
    static const bool can = ::geteuid() == 0 && dropCaches();
    return can;
}

inline double msOf(const std::function<void()> &job)
{
    QElapsedTimer clock;
    clock.start();
    job();
    return clock.nsecsElapsed() / 1e6;
}

// Runs `rounds` alternating pairs; a job returns its time in ms, or < 0 on failure.
inline bool interleave(int rounds, bool cold, const std::function<double()> &ours, const std::function<double()> &peer,
                       TBenchSample &oursMs, TBenchSample &peerMs)
{
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (round % 2 == 0);
            if (cold)
                dropCaches();
            const double ms = oursNow ? ours() : peer();
            if (ms < 0)
                return false;
            (oursNow ? oursMs : peerMs).add(ms);
        }
    }
    return true;
}

// One row: "name  ours median/min  peer median/min  ratio".
inline double printRow(const QString &row, const QString &peerName, const TBenchSample &ours, const TBenchSample &peer)
{
    const double ratio = peer.median() > 0 ? ours.median() / peer.median() : 0;
    std::printf("%-34s Pagelens %9.1f / %9.1f ms   %-16s %9.1f / %9.1f ms   %.3f x\n", qPrintable(row), ours.median(),
                ours.min(), qPrintable(peerName), peer.median(), peer.min(), ratio);
    std::fflush(stdout);
    return ratio;
}

inline void printHeader()
{
    std::printf("%-34s %-31s %-37s %s\n", "row", "ours median / min", "peer median / min", "ours/peer");
}
