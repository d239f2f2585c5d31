// SPDX-License-Identifier: GPL-3.0-or-later
// What the copy benchmarks share: the engine run without its dialogs, timed,
// and the data it copies.
#pragma once

#include "filebrowser/FileOp.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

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

} // namespace benchcopy
