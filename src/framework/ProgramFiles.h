// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a file would run something when the desktop opens it: judged by
// what it is, never by the name of a link to it alone.

#include <QString>

// True for a program, a script, a desktop entry or any executable file: the
// file that path leads to (symbolic links followed) has an executable bit,
// begins with "#!" or a binary's signature, or its type by contents, by its
// own name or by the name of the link is one the desktop would start. A path
// that does not lead to a readable regular file counts as a program too: what
// cannot be looked at is not handed out.
bool IsProgramFile(const QString &path);
