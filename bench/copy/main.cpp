// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a 1 GB file and a folder of 2,000 small files with TFileOperation and
// with `cp -a` followed by a sync of just that copy, the promise the engine
// gives when it reports success: the file and its folder synced (`sync FILE
// FOLDER`), or the copied tree's volume synced once (`sync -f`, as the
// engine's syncfs). Both copies are compared with the source (names, bytes,
// modes, times) before any time counts; then alternating runs, median and
// minimum, warm and cold. Prints "ratio: X" (ours / peer, the worse warm row) last.
#include "../BenchCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Beside the build tree: the same volume the program works on, not a tmpfs.
    QTemporaryDir dir(QDir::currentPath() + "/bench-copy-XXXXXX");
    if (!dir.isValid())
        return 1;
    const QString bigFile = dir.filePath("big.bin");
    const QString smallDir = dir.filePath("small");
    std::printf("preparing 1 GB file and 2000 small files in %s\n", qPrintable(dir.path()));
    if (!benchcopy::makeData(bigFile, qint64(1) << 30, smallDir))
        return 1;
    const QStringList cp{"cp", "-a", "--", "%from", "%to"};
    const double worst = benchcopy::runCopyCases(dir.path(),
                                                 {{"1 GB file", bigFile, {cp, {"sync", "--", "%to", dir.path()}}},
                                                  {"2000 small files", smallDir, {cp, {"sync", "-f", "--", "%to"}}}},
                                                 "cp -a + sync copy");
    std::printf("peer: cp -a, then sync of the copy only (coreutils), as processes; ours in-process\n");
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
