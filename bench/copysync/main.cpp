// SPDX-License-Identifier: GPL-3.0-or-later
// What a copy that is on disk when it reports success costs: TFileOperation
// (a file synced before it gets its name, a folder tree synced once before it
// is renamed into place) against `cp -a` followed by `sync`, for a 512 MB file
// and a folder of 2,000 small files; alternating runs, best of three each.
// Prints both times per row and "ratio: X" (ours / cp + sync, the worse row) last.
#include "filebrowser/FileOp.h"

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

class TSilent : public TFileOpQuestions
{
public:
    TAnswer ConfirmReplace(const QString &, const QString &) override { return anYes; }
    TAnswer ConfirmCreateFolder(const QString &) override { return anYes; }
    TAnswer ConfirmDelete(const QString &, bool) override { return anYes; }
    TAnswer ConfirmDeleteWithoutTrash(const QString &, const QString &) override { return anNo; }
    void ShowError(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void BeginProgress(const QString &, const QString &, qint64) override {}
    bool UpdateProgress(qint64) override { return true; }
    void EndProgress() override {}
    bool ProgressTakesInput() const override { return false; }
};

bool writeData(const QString &path, qint64 size, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        for (int i = 0; i < block.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            block[i] = char(seed >> 24);
        }
        const qint64 n = qMin<qint64>(block.size(), size - done);
        if (f.write(block.constData(), n) != n)
            return false;
        done += n;
    }
    return true;
}

double timeOurs(const QString &from, const QString &to)
{
    TSilent silent;
    TFileOperation op;
    op.SetQuestions(&silent);
    op.SetOperation(foCopy);
    op.SetFlags(fofNoConfirmation | fofSilent);
    op.SetFilesFromList({from});
    op.SetFilesToList({to});
    QElapsedTimer t;
    t.start();
    const bool ok = op.Execute();
    const double s = t.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "TFileOperation failed\n");
        std::exit(1);
    }
    return s;
}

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
