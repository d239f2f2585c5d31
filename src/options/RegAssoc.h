// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One group of web file types that Pagelens can be made the handler of.
struct TFileTypeGroup
{
    QString itemText;      // the check list's text
    QString mainExtension; // ".htm"
    QString typeKey;       // "htmlfile"
    QString description;   // "HTML document"
    int iconIndex = 0;
    QStringList moreExtensions;
};

// File type associations on the freedesktop files of the user: a type key
// is the desktop entry "pagelens-<type key>.desktop" in the user's
// applications folder; pointing an extension at it makes that entry the
// default for the extension's MIME type in the user's mimeapps.list. Every
// file is replaced atomically; lines of mimeapps.list that are not Pagelens'
// keep their bytes.
class TRegAssoc
{
public:
    // The user's folders ($XDG_DATA_HOME/applications, $XDG_CONFIG_HOME)
    // and the system's ($XDG_DATA_DIRS, $XDG_CONFIG_DIRS), read now.
    TRegAssoc();

    static const QList<TFileTypeGroup> &FileTypeGroups();
    // '"<exe>" "%1"': the path is quoted, so a path with blanks stays whole.
    static QString OpenCommand(const QString &exe);
    // The unquoted form older versions wrote: '<exe> "%1"'.
    static QString LegacyOpenCommand(const QString &exe);
    // The Exec value of a type's desktop entry, before the string escapes:
    // '<exe> --dde %f', the path quoted only where the Desktop Entry rules
    // require it.
    static QString ExecLine(const QString &exe);
    // Whether every desktop starts a program at this path from an Exec line:
    // xdg-open without a known desktop takes the line's first word as it
    // stands (no quotes, no "%%"), so a path with a blank, a quote, a "%" or
    // a shell character runs nothing there. Register refuses such a path.
    static bool CanBeStarted(const QString &exe);
    // What the Options dialog says when CanBeStarted is false.
    static QString NotStartableMessage(const QString &exe);
    static QString DefaultIcon(const QString &exe, int iconIndex);
    static QString DdeCommand() { return QStringLiteral("Open(\"%1\")"); }
    static QString DdeApplication() { return QStringLiteral("Pagelens"); }
    static QString DdeTopic() { return QStringLiteral("Pagelens"); }
    static QString DesktopId(const QString &typeKey);
    // The fixed table of extensions Pagelens may claim; empty for others,
    // so nothing is ever guessed.
    static QString MimeTypeOfExtension(const QString &extension);

    bool Register(const QString &extension, const QString &typeKey, const QString &description,
                  const QString &defaultIcon, const QString &openCommand, const QString &ddeCommand,
                  const QString &ddeApplication, const QString &ddeTopic);
    bool PointExtension(const QString &extension, const QString &typeKey);
    // The stored open command is this one (quoted or the old unquoted form,
    // byte for byte) and the entry is the effective default for its main type.
    bool IsAssociated(const QString &typeKey, const QString &openCommand) const;
    // Only when the stored command is this one: blanks the entry's values,
    // drops its MIME types and takes its ID out of the defaults. True when
    // the entry exists, matching or not.
    bool Unregister(const QString &typeKey, const QString &openCommand);
    // update-desktop-database on the applications folder, when installed.
    void NotifyAssocChanged() const;

    // A whole group as the Options dialog uses it (register also points the
    // further extensions, whatever the result).
    bool RegisterGroup(const TFileTypeGroup &group, const QString &exe);
    bool IsGroupAssociated(const TFileTypeGroup &group, const QString &exe) const;
    bool UnregisterGroup(const TFileTypeGroup &group, const QString &exe);

    // The desktop-file ID the system opens files of this type with, by the
    // freedesktop lookup order of mimeapps.list files; empty when none.
    QString EffectiveDefault(const QString &mimeType) const;

    QString ApplicationsDir() const { return m_applicationsDir; }
    QString ConfigDir() const { return m_configHome; }
    QString MimeAppsPath() const { return m_configHome + QStringLiteral("/mimeapps.list"); }
    QString DesktopPath(const QString &typeKey) const;

private:
    bool ownCommand(const QString &stored, const QString &openCommand) const;
    QStringList writableMimeAppsFiles(const QString &mimeType, bool forAdding) const;
    bool installedId(const QString &id) const;

    QString m_dataHome;
    QString m_applicationsDir;
    QString m_configHome;
    QStringList m_configDirs;
    QStringList m_dataDirs;
    QStringList m_desktops; // $XDG_CURRENT_DESKTOP, lower case
};
