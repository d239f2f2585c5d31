// SPDX-License-Identifier: GPL-3.0-or-later
// A move of the folder tree between two folders, with the mount table read
// once and again only after a change (ours), against the same tree reading the
// table and looking at every mounted volume on each move (the peer: what the
// tree did before). One run, the same folders, alternating rounds.

#include "filebrowser/zFileCtrls.h"
#include "framework/Volumes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Moves = 200;
constexpr int Rounds = 7;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds per move of a tree whose volumes come from `source`.
double movesMs(const Volumes::TVolumeSource &source, const QString &a, const QString &b)
{
    TzDirListBox tree;
    TzDriveComboBox drives;
    drives.SetVolumeSource(source);
    drives.SetDirList(&tree);
    tree.ChangeDirectory(a);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Moves; ++i)
        tree.ChangeDirectory(i % 2 ? a : b);
    return double(clock.nsecsElapsed()) / 1e6 / Moves;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath("a/sub") || !QDir(dir.path()).mkpath("b/sub"))
        return 1;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    const Volumes::TVolumeSource cached = Volumes::DefaultSource();
    const Volumes::TVolumeSource fresh = [] { return Volumes::MountedVolumes(); };

    std::vector<double> ours, peer;
    for (int r = 0; r < Rounds; ++r) {
        ours.push_back(movesMs(cached, a, b));
        peer.push_back(movesMs(fresh, a, b));
    }
    const quint64 readsBefore = Volumes::MountTableReads();
    movesMs(cached, a, b);
    const quint64 readsOurs = Volumes::MountTableReads() - readsBefore;

    std::printf("mounts in the table: %d, volumes listed: %d\n", int(Volumes::CurrentMountTable().count('\n')),
                int(Volumes::CurrentVolumes().size()));
    std::printf("tree move, table read once (ours): %.3f ms; mount table reads in %d moves: %llu\n", median(ours),
                Moves, static_cast<unsigned long long>(readsOurs));
    std::printf("tree move, table and volumes read on every move (peer): %.3f ms\n", median(peer));
    std::printf("ratio: %.3f\n", median(peer) > 0 ? median(ours) / median(peer) : 0.0);
    return 0;
}
