// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One freedesktop desktop entry (an application's .desktop file), as far as
// Pagelens starts programs from it: "Open With", mail programs, associations.
struct TDesktopEntry
{
    QString Id; // desktop-file ID: 'org.example.Mail.desktop'
    QString FilePath;
    QString Type;
    QString Name; // the unlocalised Name
    QString Exec; // after the string escapes, before the Exec quoting
    QString TryExec;
    QString Icon;
    QStringList MimeTypes;
    QStringList OnlyShowIn;
    QStringList NotShowIn;
    bool Hidden = false;
    bool NoDisplay = false;
    bool Terminal = false;

    // Reads the [Desktop Entry] group of a file; nothing when it has none.
    static std::optional<TDesktopEntry> Load(const QString &filePath, const QString &id);
    // Reads the text of one file (for tests and for Load).
    static std::optional<TDesktopEntry> Parse(const QByteArray &text, const QString &id = QString());

    // A program Pagelens can start: an Application that is not Hidden, passes
    // TryExec, runs without a terminal, and has an Exec line that splits.
    bool Usable() const;
    // The program and its arguments with `argument` (a file or an address) in
    // place of %f %F %u %U, always as one argument; empty when Exec is invalid.
    QStringList CommandFor(const QString &argument) const;
    // Starts the program detached, never through a shell.
    bool Start(const QString &argument, QString *error = nullptr) const;
};

// Splits an Exec value by the Desktop Entry quoting rules ("..." with escaped " ` $ and backslash
// inside; '...' and a backslash outside quotes are taken as a shell would).
// *ok is false for an unterminated quote.
QStringList SplitDesktopExec(const QString &exec, bool *ok = nullptr);

// The folders holding desktop entries, most important first ($XDG_DATA_HOME,
// then $XDG_DATA_DIRS, each + "/applications").
QStringList DesktopEntryFolders();
// Every desktop entry by ID, in XDG order (the first file of an ID wins, even a
// Hidden one, which hides the ID).
QList<TDesktopEntry> AllDesktopEntries();
std::optional<TDesktopEntry> FindDesktopEntry(const QString &id);

// The usable applications for a MIME type: the mimeapps.list default first, then
// the added associations, then the entries naming the type, without removed ones.
QList<TDesktopEntry> ApplicationsForMimeType(const QString &mimeType);
// The default application for a MIME type, if any.
std::optional<TDesktopEntry> DefaultApplicationFor(const QString &mimeType);

// The mail programs: usable handlers of x-scheme-handler/mailto, one per ID in
// XDG order; names are the unlocalised Name, with " (ID)" added where two agree.
struct TMailClient
{
    QString Name;
    TDesktopEntry Entry;
};
QList<TMailClient> MailClients();
// The lists of the mail settings: names and the desktop-file IDs that start them
// (StartDesktopEntry). True when at least one folder of entries could be read.
bool ReadMailClients(QStringList &names, QStringList &ids);
// Starts the entry of ID `id` with one file or address argument.
bool StartDesktopEntry(const QString &id, const QString &argument, QString *error = nullptr);
