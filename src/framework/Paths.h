// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The trailing "/" of a path, one rule for all: a folder that is listed or
// joined with a name ends with it, a folder handed to the system or compared
// as a path does not. The root stays "/" both ways, and an empty text (no
// folder) stays empty.

#include <QByteArray>
#include <QString>

// "/a" -> "/a/"; "/a/", "/" and "" unchanged.
QString withTrailingSlash(const QString &path);
QByteArray withTrailingSlash(const QByteArray &path);

// "/a/" and "/a//" -> "/a"; "/", "//" -> "/"; "" unchanged.
QString withoutTrailingSlash(const QString &path);
QByteArray withoutTrailingSlash(const QByteArray &path);
