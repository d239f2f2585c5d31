// SPDX-License-Identifier: GPL-3.0-or-later
// What a copy that is on disk when it reports success costs: TFileOperation
// (a file synced before it gets its name, a folder tree synced once before it
// is renamed into place) against `cp -a` followed by `sync`, for a 512 MB file
// and a folder of 2,000 small files; alternating runs, best of three each.
// Prints both times per row and "ratio: X" (ours / cp + sync, the worse row) last.
#include "../BenchCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

using benchcopy::timeOurs;
using benchcopy::writeData;

double timeCpAndSync(const QString &from, const QString &to)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute("cp", {"-a", "--", from, to});
    const int syncRc = QProcess::execute("sync", {});
    const double s = t.nsecsElapsed() / 1e9;
    if (rc != 0 || syncRc != 0) {
        std::fprintf(stderr, "cp -a or sync failed\n");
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
    ::sync(); // neither run pays for the other's deletions
}

} // namespace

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
    if (!writeData(bigFile, qint64(512) << 20, 7) || !QDir().mkpath(smallDir))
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
    } cases[] = {{"512 MB file", bigFile}, {"2000 small files", smallDir}};
    for (const auto &c : cases) {
        const QString target = dir.filePath("copy");
        double ours = 1e9, peer = 1e9;
        removeTarget(target);
        timeOurs(c.from, target); // warm the caches for both
        for (int round = 0; round < 3; ++round) {
            removeTarget(target);
            peer = qMin(peer, timeCpAndSync(c.from, target));
            removeTarget(target);
            ours = qMin(ours, timeOurs(c.from, target));
        }
        removeTarget(target);
        const double ratio = ours / peer;
        worst = qMax(worst, ratio);
        std::printf("%-17s TFileOperation (synced) %.3f s  cp -a + sync %.3f s  ratio %.3f\n", c.label, ours, peer,
                    ratio);
    }
    std::printf("ratio: %.3f\n", worst);
    return 0;
}
