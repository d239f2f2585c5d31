// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads a folder on a worker thread, so that a slow or dead volume never holds
// the user-interface thread: the records come over in batches while it reads
// (the first after a quarter of a second, so a quick read arrives whole), and
// how far it got can be asked at any time. A read that is abandoned while its
// worker is stuck in a system call is left to end on its own; it then frees
// what it holds and reports nothing.

#include "filebrowser/FileScan.h"

#include <QObject>
#include <QStringList>

#include <memory>

class TFolderReader : public QObject
{
    Q_OBJECT
public:
    struct TRequest
    {
        QString folder;
        TFolderScanOptions options; // `matches` runs on the worker: it must hold its own data
        bool onlyNames = false;     // read just `names` again (ReadEntries)
        QStringList names;
        bool sort = false; // sort what is left at the end by column and invert
        TqColumn column = clName;
        bool invert = false;
    };

    explicit TFolderReader(QObject *parent = nullptr);
    ~TFolderReader() override;

    // Starts a read; one still running is abandoned first.
    void Start(TRequest request);
    void Abandon();
    bool Running() const;
    // Blocks up to `ms` for the read to end (without serving events): a quick
    // read then needs no trip through the event loop.
    bool WaitDone(int ms) const;
    // The records read since the last call, in the listing's order (sorted
    // when the request asked and they came with the end of the read).
    TqRows TakeRecords(bool *sorted = nullptr);
    TFolderScanResult Result() const;
    // Entries looked at so far: unchanged for long, the volume does not answer.
    int EntriesSeen() const;
    const TRequest &Request() const { return m_request; }

    static constexpr int BatchIntervalMs = 250;

Q_SIGNALS:
    void RecordsReady();
    void Done();

private:
    struct TState;
    void deliver(TState *state, bool done);

    std::shared_ptr<TState> m_state;
    TRequest m_request;
};

// The names of the folders (and links to folders) in `folder`, hidden ones
// only when asked, as stored on disk. Read on a worker: when the read has not
// moved on for `timeoutMs` (the volume does not answer), the names read so
// far come back and `complete` (when given) is false.
QStringList SubfolderNames(const QString &folder, bool withHidden, int timeoutMs = 1000, bool *complete = nullptr);

// The subfolders of folders for the tree, read on workers that the caller
// never waits for: a folder on a volume that does not answer holds only its
// own worker. One read per folder at a time, shared by every reader object (a
// folder asked for again while it is read is read once more after that); when
// a read ends, however late, Ready brings its names, as stored and unsorted.
// An entry the listing names a folder is taken as one without a look at it,
// so a dead volume mounted there does not hold the folder above it.
class TSubfolderReader : public QObject
{
    Q_OBJECT
public:
    explicit TSubfolderReader(QObject *parent = nullptr);
    ~TSubfolderReader() override;

    void Read(const QString &folder, bool withHidden);
    // Whether a read of the folder has not ended yet.
    static bool Reading(const QString &folder, bool withHidden);

Q_SIGNALS:
    void Ready(const QString &folder, bool withHidden, const QStringList &names);

private:
    friend struct TSubfolderReads;
};
