// SPDX-License-Identifier: GPL-3.0-or-later
// Sites.h: which files a local document may read, by the layout of its folders
// alone (QtCore only). A site is the tree under the topmost index page
// (index.html, index.htm) above the document, never at or above a boundary
// folder: /, home, the user's own folders (Downloads, Documents, Desktop ...),
// /tmp, /usr/share/doc, /usr/share, a mount point, or a folder whose owner is not
// the owner of the folder below it. Without an index page above it the document's
// folder and the folders below it are the site. A document directly in a
// boundary folder is a site alone, with a saved page's "<name>_files" folder.
//
// Documentation trees read across their sibling folders (Sphinx's _static/,
// rustdoc's settings, MkDocs' search/), so the site, not the folder, is the
// unit; the boundaries keep a page in ~/Downloads from reading its neighbours.
#pragma once

#include <QString>
#include <QStringList>

struct TSite
{
    QString root; // a tree's folder, canonical; empty for a page alone
    QString page; // the page alone, canonical

    bool IsLone() const { return root.isEmpty(); }
    bool IsValid() const { return !root.isEmpty() || !page.isEmpty(); }
    // What the site's origin is made of: the same site, the same text.
    QString Key() const;
    // Whether a canonical path (links resolved) belongs to the site.
    bool Contains(const QString &canonicalPath) const;
    bool operator==(const TSite &other) const { return root == other.root && page == other.page; }
};

struct stat;

class TSiteRule
{
public:
    // The boundaries of this user: home, the XDG user folders, /tmp and the
    // shared documentation folders.
    static TSiteRule FromSystem();
    explicit TSiteRule(const QStringList &boundaries);

    // The site of a local document (an absolute path; links in it are resolved).
    TSite SiteOf(const QString &documentPath) const;
    // Whether a canonical folder is a boundary: listed, the root, or a mount point.
    bool IsBoundary(const QString &folder) const;

    // Whether a canonical path lies in the system's shared web libraries and
    // fonts (/usr/share/javascript, /usr/share/fonts ...), to which Debian's
    // documentation packages link their copies of jQuery, MathJax or Font
    // Awesome: packaged files, no user's data.
    static bool IsSharedAsset(const QString &canonicalPath);

    // The canonical path of a file whose last part may not exist or be a link:
    // the folder resolved, the name kept.
    static QString ResolvedFolderPath(const QString &path);

private:
    // Listed, or the root: a boundary whatever the disk says.
    bool isListed(const QString &folder) const;
    // IsBoundary, leaving the folder's and its parent's status behind.
    bool boundaryAt(const QString &folder, struct stat *here, struct stat *above) const;

    QStringList m_boundaries; // canonical
};
