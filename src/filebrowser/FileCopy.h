// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The copying half of TFileOperation, QtCore only: one copy of a file or a
// folder tree, as faithful as `cp -a` (modes, times of links too, ownership
// where permitted, extended attributes, holes, FIFOs, sockets and devices),
// that never shows an incomplete file under a real name and on failure removes
// exactly what it made.
//
// A file is written into an unnamed file of its folder (O_TMPFILE), or where
// the volume has none under a name beginning with PartialPrefix, and is linked
// under its name only when whole. A folder is built under a PartialPrefix name
// beside its target and renamed into place once everything in it is whole and
// on disk, so a killed copy leaves only entries whose name says what they are.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

struct TCopyFailure
{
    int err = 0;  // errno of the failure, 0 when none
    QString path; // the file the failure happened on
    bool cancelled = false;
    bool ok() const { return err == 0 && !cancelled; }
};

class TFileCopy
{
public:
    // Hidden names of what a copy has not finished: a later run and the user
    // can tell them from real files.
    static inline const QString PartialPrefix = QStringLiteral(".pagelens-partial-");

    // Called on the copying thread after each block written into a file that
    // has no name yet (the target path it will get, bytes written so far).
    // Tests use it to act at a known point in the middle of a copy.
    using TBlockObserver = std::function<void(const QString &target, qint64 written)>;
    static void SetBlockObserver(TBlockObserver observer);

    TFileCopy(std::atomic<qint64> &done, const std::atomic<bool> &cancel) : m_done(done), m_cancel(cancel) {}

    // Copies the file, link, special file or folder `source` to `target`.
    // replace: a file may take the place of an existing non-folder target.
    // The copy is on disk (fsync, or syncfs once for a folder) before its name
    // appears, so a move may delete the source afterwards.
    TCopyFailure Copy(const QString &source, const QString &target, bool replace);

    // After a failed or cancelled Copy: removes what it made, newest first;
    // a folder only when it is empty (rmdir), a file only when it is still the
    // one it made. The folders kept because they hold what others put there.
    QStringList Undo();

    // Sentences about what could not be kept or copied, for the user; the
    // entries that were left out (a device without the right to make one)
    // count as failures, the rest (attributes the volume cannot hold) do not.
    QStringList Notes() const;
    bool LeftSomethingOut() const { return !m_skipped.isEmpty(); }

    // A move deletes the source after the copy: only what was copied and has
    // not changed since (same file, size and modification time), and folders
    // that are empty then. Returns the paths it left in place.
    QStringList RemoveCopiedSource(const QString &source, TCopyFailure *failure);

private:
    struct TMade
    {
        QByteArray path;
        dev_t dev = 0;
        ino_t ino = 0;
        bool folder = false;
    };
    struct TSeen
    {
        qint64 size = 0;
        qint64 mtimeSec = 0;
        long mtimeNsec = 0;
    };

    TCopyFailure copyFile(const QByteArray &source, const QByteArray &target, bool replace, bool syncNow,
                          const QString &shownTarget);
    TCopyFailure copyEntry(const QByteArray &source, const QByteArray &target);
    TCopyFailure copyFolder(const QByteArray &source, const QByteArray &target);
    TCopyFailure copyData(int in, int out, qint64 size, const QString &shownTarget);
    void keepAttributes(int inFd, int outFd, const QByteArray &source, const QByteArray &target);
    void keepOwnerModeTimes(const struct stat &st, int outFd, const QByteArray &source, const QByteArray &target,
                            bool link);
    void noteMade(const QByteArray &path, bool folder);
    void noteSeen(const struct stat &st);
    bool unchangedSince(const struct stat &st) const;
    void removeCopied(const QByteArray &path, QStringList *left, TCopyFailure *failure);

    std::atomic<qint64> &m_done;
    const std::atomic<bool> &m_cancel;
    std::vector<TMade> m_made;
    std::map<std::pair<dev_t, ino_t>, TSeen> m_seen;
    // What could not be kept: counts and one example each.
    QString m_target; // as the user named it, for the notes
    int m_xattrUnsupported = 0;
    QStringList m_xattrFailed;
    QStringList m_lost; // owners, permissions or times that could not be set
    QStringList m_skipped;
};
