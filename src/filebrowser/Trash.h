// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The freedesktop trash, written entry by entry: the info file is created
// exclusively before the move, Path is percent-encoded, and every volume has
// its own trash. QtCore only. Paths are the file system's bytes
// (QFile::encodeName or straight from a directory entry), so a name that is
// not valid UTF-8 can be trashed and restored unchanged.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

struct TTrashResult
{
    bool ok = false;
    QByteArray trashedFile; // <trash>/files/NAME
    QByteArray infoFile;    // <trash>/info/NAME.trashinfo
    QString reason;         // why not, as a sentence for the user
};

// Where the trashes are. The defaults are the live system; tests give folders.
struct TTrashPlaces
{
    QByteArray dataHome; // empty: $XDG_DATA_HOME, else ~/.local/share
    // The mount point holding a folder; empty: from /proc/self/mountinfo.
    std::function<QByteArray(const QByteArray &folder)> mountPointOf;
    // Called once the entry is written, before the move: tests stop a run there.
    std::function<void(const QByteArray &infoFile)> entryWritten;
};

namespace Trash {

// A marker in info/ while an entry is written and its file moved: it names the
// entry and holds the text written, and stays locked (flock) while the run lives.
inline constexpr char PendingPrefix[] = ".pagelens-pending-";

// Moves the file, link or folder at the absolute `path` into the trash of its
// volume: the home trash when it lies on the device of the data folder, else
// $topdir/.Trash/$uid (a sticky, real .Trash folder) or $topdir/.Trash-$uid.
// Nothing is moved when the result is not ok, and nothing is left behind.
// Each trash it uses is first rid of the entries that an interrupted run of
// Pagelens wrote for a move that never happened (PendingPrefix markers).
TTrashResult MoveToTrash(const QByteArray &path, const TTrashPlaces &places = {});

// The Path value: bytes outside RFC 2396's unreserved characters and "/" as %XX.
QByteArray EscapePath(const QByteArray &path);
QByteArray UnescapePath(const QByteArray &escaped);
// The whole .trashinfo text for `path` (absolute, or relative to a top folder).
QByteArray InfoText(const QByteArray &path, const QDateTime &deleted);

// The mount point in the mount table at the longest prefix of the absolute folder.
QByteArray MountPointOf(const QByteArray &folder);

} // namespace Trash
