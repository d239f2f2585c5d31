// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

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

// --- Starting files and programs (never through a shell, never blocking) ---

// Hands the file to the desktop's "open" action; always true, as the desktop
// reports its own failures.
bool RunFile(const QString &path);

// A command line split into the program and its arguments, with "%1" replaced
// inside each argument only, so the inserted text always stays one argument
// and can never become the program.
struct TCommandLine
{
    QString program;
    QStringList arguments;
};
TCommandLine SplitCommandLine(const QString &commandLine, const QString &argument);
// True when the program was started.
bool RunCommandLine(const QString &commandLine, const QString &argument);

// --- Program folder and settings file ---

// The folder of the running executable, with a trailing "/".
QString ProgramFolder();
// The settings file path, decided once per process (see SettingsPathFor).
QString SettingsPath();
// Pagelens.ini beside the program when that folder (and the file, if it exists,
// a regular one) can be written and is no system folder; otherwise
// userConfigFolder + "/Pagelens/Pagelens.ini", copied from the program
// folder's file the first time.
QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder);
QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder, bool programFolderWritable);
// True when a file can be created in folder (tried, not guessed from modes).
bool IsWritableFolder(const QString &folder);
// A folder of installed programs (the install prefix, /usr, /usr/local, /opt
// and what lies below them): a program there never writes beside itself,
// whoever runs it, or every user would share the file and removing the
// package would leave it behind.
bool IsSystemFolder(const QString &folder);

// --- Entries on disk ---

// A regular file, after following links (never a FIFO, socket or device).
bool IsExistingFile(const QString &path);
// A folder, after following links.
bool IsExistingFolder(const QString &path);
