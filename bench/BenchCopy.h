// SPDX-License-Identifier: GPL-3.0-or-later
// What the copy benchmarks share: the engine run without its dialogs, timed,
// the data it copies, the check that both sides made the same copy, and the
// interleaved rounds against a peer command line.
#pragma once

#include "filebrowser/FileOp.h"

#include "BenchStats.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace benchcopy {

// Answers nothing and shows nothing: the program's path without its dialogs.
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

inline bool writeData(const QString &path, qint64 size, quint32 seed)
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

inline double timeOurs(const QString &from, const QString &to)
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

// A big file and a folder of 2,000 small pages under `dir`.
inline bool makeData(const QString &bigFile, qint64 bigSize, const QString &smallDir)
{
    if (!writeData(bigFile, bigSize, 7) || !QDir().mkpath(smallDir))
        return false;
    for (int i = 0; i < 2000; ++i)
        if (!writeData(QStringLiteral("%1/page%2.htm").arg(smallDir).arg(i), 512 + (i * 37) % 8192, quint32(i)))
            return false;
    ::sync();
    return true;
}

inline void removeTarget(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    ::sync(); // neither run pays for the other's deletions
}

// Same names, bytes, permissions and modification times (to the nanosecond).
inline bool sameEntry(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::lstat(QFile::encodeName(a).constData(), &sa) != 0 || ::lstat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    if ((sa.st_mode & 07777) != (sb.st_mode & 07777) || S_ISDIR(sa.st_mode) != S_ISDIR(sb.st_mode))
        return false;
    if (S_ISDIR(sa.st_mode))
        return true;
    if (sa.st_size != sb.st_size || sa.st_mtim.tv_sec != sb.st_mtim.tv_sec || sa.st_mtim.tv_nsec != sb.st_mtim.tv_nsec)
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return fb.atEnd();
}

inline QStringList entriesUnder(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(root.size());
    names.sort();
    return names;
}

inline bool sameCopy(const QString &from, const QString &a, const QString &b)
{
    if (!sameEntry(from, a) || !sameEntry(from, b))
        return false;
    if (!QFileInfo(from).isDir())
        return true;
    const QStringList names = entriesUnder(from);
    if (entriesUnder(a) != names || entriesUnder(b) != names)
        return false;
    for (const QString &name : names)
        if (!sameEntry(from + name, a + name) || !sameEntry(from + name, b + name))
            return false;
    return true;
}

// The peer: `commands` run one after another, "%from" and "%to" replaced, as
// processes; its time in ms, or -1 when one failed.
inline double timeCommands(const std::vector<QStringList> &commands, const QString &from, const QString &to)
{
    QElapsedTimer t;
    t.start();
    for (QStringList args : commands) {
        for (QString &a : args)
            a.replace(QLatin1String("%from"), from).replace(QLatin1String("%to"), to);
        const QString program = args.takeFirst();
        if (QProcess::execute(program, args) != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            return -1;
        }
    }
    return t.nsecsElapsed() / 1e6;
}

struct TCopyCase
{
    QString label;
    QString from;
    std::vector<QStringList> peer; // the peer's commands for this case
};

// Each case: one copy by either side, compared with the source; then
// interleaved rounds, warm and (where permitted) with the page cache dropped
// before each run. Returns the worst warm ratio of medians.
inline double runCopyCases(const QString &dir, const std::vector<TCopyCase> &cases, const QString &peerName)
{
    const QString target = dir + QStringLiteral("/copy");
    const QString check = dir + QStringLiteral("/peer-copy");
    const bool cold = canDropCaches();
    double worst = 0;
    printHeader();
    for (const TCopyCase &c : cases) {
        removeTarget(target);
        removeTarget(check);
        timeOurs(c.from, target);
        if (timeCommands(c.peer, c.from, check) < 0 || !sameCopy(c.from, target, check)) {
            std::fprintf(stderr, "%s: the two copies differ from the source\n", qPrintable(c.label));
            std::exit(1);
        }
        removeTarget(check);
        auto ours = [&] {
            removeTarget(target);
            return timeOurs(c.from, target) * 1000;
        };
        auto peer = [&] {
            removeTarget(target);
            return timeCommands(c.peer, c.from, target);
        };
        for (const bool dropped : {false, true}) {
            if (dropped && !cold)
                continue;
            TBenchSample a, b;
            if (!interleave(dropped ? 3 : 5, dropped, ours, peer, a, b))
                std::exit(1);
            const double r =
                printRow(c.label + (dropped ? QStringLiteral(" cold") : QStringLiteral(" warm")), peerName, a, b);
            if (!dropped)
                worst = std::max(worst, r);
        }
        removeTarget(target);
    }
    if (!cold)
        std::printf("no cold rows: dropping the page cache needs root\n");
    return worst;
}

} // namespace benchcopy
