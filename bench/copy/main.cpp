// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a 1 GB file and a folder of 2,000 small files with TFileOperation and
// with cp (keeping modes and times, as TFileOperation does), alternating runs,
// best of three each. Prints "ratio: X" (ours / cp, the worse of the two) last.
#include "../BenchCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchcopy::timeOurs;
using benchcopy::writeData;

double timeCp(const QString &from, const QString &to)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute("cp", {"-R", "--preserve=mode,timestamps", "--", from, to});
    const double s = t.nsecsElapsed() / 1e9;
    if (rc != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return s;
}

void removeTarget(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    ::sync();
}

} // namespace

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
    if (!writeData(bigFile, qint64(1) << 30, 7) || !QDir().mkpath(smallDir))
        return 1;
    for (int i = 0; i < 2000; ++i)
        if (!writeData(QString("%1/page%2.htm").arg(smallDir).arg(i), 512 + (i * 37) % 8192, quint32(i)))
            return 1;
    ::sync();

    double worst = 0;
    const struct
    {
        const char *label;
        QString from;
    } cases[] = {{"1 GB file", bigFile}, {"2000 small files", smallDir}};
    for (const auto &c : cases) {
        const QString target = dir.filePath("copy");
        double ours = 1e9, peer = 1e9;
        removeTarget(target);
        timeOurs(c.from, target); // warm the caches for both
        for (int round = 0; round < 3; ++round) {
            removeTarget(target);
            peer = qMin(peer, timeCp(c.from, target));
            removeTarget(target);
            ours = qMin(ours, timeOurs(c.from, target));
        }
        removeTarget(target);
        const double ratio = ours / peer;
        worst = qMax(worst, ratio);
        std::printf("%-17s TFileOperation %.3f s  cp %.3f s  ratio %.3f\n", c.label, ours, peer, ratio);
    }
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
