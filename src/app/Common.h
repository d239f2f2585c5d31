// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "framework/Addresses.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// --- Starting files and programs (never through a shell, never blocking) ---

// Hands the file to the desktop's "open" action; done is told how it went
// (an empty text: opened; see OpenOnDesktop).
void RunFile(const QString &path, QObject *context, std::function<void(const QString &failure)> done);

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
