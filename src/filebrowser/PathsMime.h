// SPDX-License-Identifier: GPL-3.0-or-later
// PathsMime.h: files on the clipboard and in a drag as file managers put them:
// text/uri-list, the GNOME file managers' copied-files list, and the paths as
// plain text, one a line. A name that is no UTF-8 keeps its bytes in the URIs.
#pragma once

#include <QStringList>

class QMimeData;

// The file: URI of a path, its bytes percent-encoded.
QByteArray FileUriOf(const QString &path);
// New mime data for the paths (absolute); the caller owns it.
QMimeData *PathsMimeData(const QStringList &paths);
// The local files that mime data names (dropped or pasted), in order.
QStringList LocalPathsOf(const QMimeData *data);
