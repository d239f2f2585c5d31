#pragma once

#include <QString>
#include <QStringList>

// How paths are spelled: which characters end a component, which one is
// appended, and what counts as the root. The pure path functions take one so
// that they stay right for both kinds of system; the default is this system's.
struct TPathStyle
{
    QString separators;      // characters that end a path component
    QChar separator;         // appended by AddBackslash
    QChar driveMark;         // ends a drive part ('C:'); null when there is none
    QChar urlSeparator;      // replaced by `separator` in addresses; null: kept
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
// These three never keep an anchor: a "#" in the last component ends the
// document name there.
QString DocumentOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
QString FolderOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
QString FileNameOf(const QString &address, const TPathStyle &style = TPathStyle::Native());
// Folder and file name of a path by the component rule (no anchor handling).
QString FolderOfPath(const QString &path, const TPathStyle &style = TPathStyle::Native());
QString FileNameOfPath(const QString &path, const TPathStyle &style = TPathStyle::Native());
// This system keeps no short alternate names: the path comes back unchanged.
QString LongPathName(const QString &path);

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
// Pagelens.ini beside the program when that folder (and the file, if it exists)
// can be written; otherwise userConfigFolder + "/Pagelens/Pagelens.ini", copied
// from the program folder's file the first time.
QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder);
QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder,
                        bool programFolderWritable);
// True when a file can be created in folder (tried, not guessed from modes).
bool IsWritableFolder(const QString &folder);

// --- Entries on disk ---

// A regular file, after following links (never a FIFO, socket or device).
bool IsExistingFile(const QString &path);
// A folder, after following links.
bool IsExistingFolder(const QString &path);
