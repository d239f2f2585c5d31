// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Addresses and local paths: pure string functions, the path style they take,
// and the two entry checks they rest on. Below every layer that speaks of
// documents, the web engine boundary included.

#include <QString>

// How paths are spelled: which characters end a component, which one is
// appended, and what counts as the root. The pure path functions take one so
// that they stay right for both kinds of system; the default is this system's.
struct TPathStyle
{
    QString separators;                  // characters that end a path component
    QChar separator;                     // appended by AddBackslash
    QChar driveMark;                     // ends a drive part ('C:'); null when there is none
    QChar urlSeparator;                  // replaced by `separator` in addresses; null: kept
    bool leadingSeparatorIsRoot = false; // '/x' has the folder '/'

    static TPathStyle Unix();
    static TPathStyle Windows();
    static TPathStyle Native();
};

// --- Addresses and local paths (pure string functions) ---

QString AddBackslash(const QString &path, const TPathStyle &style = TPathStyle::Native());
QString AddressToPath(const QString &address, const TPathStyle &style = TPathStyle::Native());
QString AddressFile(const QString &address);
QString AddressAnchor(const QString &address);
// These three never keep an anchor. A file name may itself hold "#": where the
// whole address, or its text before a "#", is an existing file, that file is
// the document; otherwise a "#" in the last component ends the name there.
QString DocumentOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
QString FolderOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
QString FileNameOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
// Folder and file name of a path by the component rule (no anchor handling).
QString FolderOfPath(const QString &path, const TPathStyle &style = TPathStyle::Native());
QString FileNameOfPath(const QString &path, const TPathStyle &style = TPathStyle::Native());
// This system keeps no short alternate names: the path comes back unchanged.
QString LongPathName(const QString &path);

// The existing file an address names and its anchor: the whole address when it
// is an existing file, else the longest text before a "#" that is one, the
// anchor being the field after that "#" (names may hold "#"). False when the
// address names no existing file.
bool SplitDocumentAddress(const QString &address, QString *path, QString *anchor);
// A start argument or a typed location as a local address: a "file:" URL
// becomes its decoded path (and anchor), and a relative path is made absolute
// against folder without resolving links; the anchor stays as typed.
QString LocalAddress(const QString &text, const QString &folder);
// A location the user typed: as LocalAddress, after "~" or a leading "~/"
// became the home folder, as in a shell or a file manager.
QString TypedLocalAddress(const QString &text, const QString &folder);
// A "file:" URL (any case; host empty or "localhost") as a local address: the
// path's escaped bytes decoded as the name's own bytes (NativeNames.h), then
// "#" and the fragment when it has one. False for any other text.
bool FileUrlToAddress(const QString &text, QString *address);
// The "file://" URL of a path, every byte outside [A-Za-z0-9-._~/] escaped:
// plain ASCII that carries any name, quotes, line ends and bytes that are no UTF-8 included.
QString PathToFileUrl(const QString &path);

// --- Entries on disk ---

// A regular file, after following links (never a FIFO, socket or device).
bool IsExistingFile(const QString &path);
// A folder, after following links.
bool IsExistingFolder(const QString &path);
