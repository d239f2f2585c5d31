// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File names on Linux are bytes, and not every name is UTF-8. A name read from
// a directory keeps its bytes inside the QString: each byte that is no part of
// valid UTF-8 becomes the lone low surrogate U+DC80..U+DCFF, which no decoded
// text holds, and NativeName turns it back into that byte. So a path can go
// from the directory entry through the program's QString paths to every system
// call unchanged. Only Qt's own file classes would lose those bytes (they encode
// with QFile::encodeName); code that may meet such names calls the system itself.

#include <QByteArray>
#include <QString>

// The name or path for a system call: UTF-8, with the kept bytes put back.
QByteArray NativeName(const QString &name);
// A name or path as the system gave it, with the bytes that are no UTF-8 kept.
QString NameFromNative(const char *bytes, qsizetype length);
QString NameFromNative(const QByteArray &bytes);
// The same into `out`, reusing its storage (for a loop over many names).
void NameFromNative(const char *bytes, qsizetype length, QString &out);
// Holds bytes that are no UTF-8 (so no Qt file class, URL or settings file can name it).
bool HasForeignBytes(const QString &name);
// For the screen and messages: each kept byte shows as U+FFFD.
QString ShownName(const QString &name);
// For one line of text (a question, a title): as ShownName, and each control
// character (a newline is allowed in a name) as its picture, U+2400..U+2421.
QString VisibleName(const QString &name);
// The name the user made of `shown` (ShownName of `original`) by editing it:
// the characters left as they were before and after the edit keep the bytes
// of `original`, so only what was typed changes on disk.
QString EditedName(const QString &original, const QString &shown, const QString &edited);
