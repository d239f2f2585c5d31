// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The desktop's theme icon `themeName` when the theme has one, otherwise the
// program's own: `fallback` is a name in resources/icons ("back" for
// ":/pagelens/icons/back.svg") or a full resource path. Theme names may be empty to
// take the program's icon directly.
//
// Fallbacks and the theme names they stand in for:
//   toolbar   filepanel, sync (emblem-synchronizing), back (go-previous),
//             forward (go-next), refresh (view-refresh), fontsize (zoom-in),
//             bookmarks (user-bookmarks), bookmarkpanel, find (edit-find),
//             findfiles (system-search), options (preferences-system),
//             about (help-about)
//   file list menu  copyto (edit-copy), moveto, rename, delete (edit-delete),
//             runwith (system-run), refreshdir (view-refresh), details,
//             arrange (view-sort-ascending), properties (document-properties)
//   bookmarks menu  addfolderbm (bookmark-new), addfilebm (bookmark-new),
//             configurebm
//   tree and lists  folder, folder-open, folder-current, file
//             (text-x-generic), missing, drive-fixed (drive-harddisk),
//             drive-removable (drive-removable-media), drive-remote
//             (folder-remote), drive-cdrom (drive-optical), drive-ram
//   application  pagelens
QIcon PagelensIcon(const QString &themeName, const QString &fallback);

// The program's own icon alone (no theme lookup).
QIcon PagelensResourceIcon(const QString &fallback);

// `icon` with a disabled look a user tells apart at a glance: grey and faint
// (the style's own disabled pixmap of a coloured icon is barely lighter).
QIcon WithClearDisabledMode(const QIcon &icon);
// The opacity of the disabled look, 0 .. 1.
inline constexpr double DisabledIconOpacity = 0.35;
