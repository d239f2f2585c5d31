// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names that changed in one folder since they were last asked for. The
// watcher's wake-ups tell only that something changed; inotify's events also
// name the entry, so a rescan after a change looks at those entries again
// instead of at every entry of a large folder. The events are read only when
// asked for (the kernel keeps them meanwhile), so no thread is needed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class TFolderJournal
{
public:
    TFolderJournal() = default;
    ~TFolderJournal();
    TFolderJournal(const TFolderJournal &) = delete;
    TFolderJournal &operator=(const TFolderJournal &) = delete;

    // Starts over on `folder`. On remote and FUSE volumes changes made
    // elsewhere make no events, so there, and where the folder cannot be
    // watched, the journal cannot tell and each rescan reads the whole folder.
    void Start(const QString &folder);
    void Stop();
    // Following a folder whose events are complete so far.
    bool Following() const { return m_fd >= 0 && !m_lost; }
    // Everything recorded so far is known from reading the whole folder now.
    void Clear();
    // The names changed since the last Take or Clear; false when the journal
    // cannot tell (not following, events lost, the folder itself moved or
    // went away): then the whole folder has to be read.
    bool Take(QStringList *names);

private:
    void drain(QStringList *names);

    int m_fd = -1;
    QByteArray m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_lost = false;     // for good: the watch has ended
    bool m_overflow = false; // since the last Take or Clear
};
