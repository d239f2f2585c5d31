// SPDX-License-Identifier: GPL-3.0-or-later
// What a copy that is on disk when it reports success costs: TFileOperation
// (a file synced before it gets its name, a folder tree synced once before it
// is renamed into place) against `cp -a` followed by a plain `sync` of
// everything, for a 512 MB file and a folder of 2,000 small files. Both copies
// are compared with the source before any time counts; then alternating runs,
// median and minimum, warm and cold. Prints "ratio: X" (ours / peer, the worse
// warm row) last.
#include "../BenchCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Beside the build tree: a real disk, where syncs cost what they cost.
    QTemporaryDir dir(QDir::currentPath() + "/bench-copysync-XXXXXX");
    if (!dir.isValid())
        return 1;
    const QString bigFile = dir.filePath("big.bin");
    const QString smallDir = dir.filePath("small");
    std::printf("preparing a 512 MB file and 2000 small files in %s\n", qPrintable(dir.path()));
    if (!benchcopy::makeData(bigFile, qint64(512) << 20, smallDir))
        return 1;
    const std::vector<QStringList> peer{{"cp", "-a", "--", "%from", "%to"}, {"sync"}};
    const double worst = benchcopy::runCopyCases(
        dir.path(), {{"512 MB file", bigFile, peer}, {"2000 small files", smallDir, peer}}, "cp -a + sync");
    std::printf("peer: cp -a, then sync (coreutils), as processes; ours in-process\n");
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
