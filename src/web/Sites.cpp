// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/Sites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/stat.h>

namespace {

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString parentOf(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool statOf(const QString &path, struct stat *info)
{
    return ::stat(QFile::encodeName(path).constData(), info) == 0;
}

bool hasIndexPage(const QString &folder)
{
    return QFileInfo(folder + QLatin1String("/index.html")).isFile()
           || QFileInfo(folder + QLatin1String("/index.htm")).isFile();
}

// Every folder of user-dirs.dirs (Templates and Public too, which
// QStandardPaths does not name).
QStringList xdgUserDirs()
{
    QStringList found;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile file(config + QLatin1String("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return found;
    static const QRegularExpression line(QStringLiteral("^\\s*XDG_\\w+_DIR\\s*=\\s*\"(.*)\"\\s*$"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch match = line.match(in.readLine());
        if (!match.hasMatch())
            continue;
        QString dir = match.captured(1);
        if (dir.startsWith(QLatin1String("$HOME")))
            dir = QDir::homePath() + dir.mid(5);
        if (dir.startsWith(QLatin1Char('/')))
            found << dir;
    }
    return found;
}

} // namespace

QString TSite::Key() const
{
    return IsLone() ? QLatin1String("page:") + page : QLatin1String("tree:") + root;
}

bool TSite::Contains(const QString &path) const
{
    if (!IsLone())
        return isInside(path, root);
    if (path == page)
        return true;
    // A page saved with its pictures and styles: "name.html" and "name_files/".
    const QFileInfo info(page);
    return isInside(path, info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String("_files"));
}

TSiteRule TSiteRule::FromSystem()
{
    QStringList boundaries = {QDir::homePath(),
                              QStringLiteral("/tmp"),
                              QStringLiteral("/var/tmp"),
                              QDir::tempPath(),
                              QStringLiteral("/usr/share"),
                              QStringLiteral("/usr/share/doc"),
                              QStringLiteral("/usr/local/share")};
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation})
        boundaries << QStandardPaths::writableLocation(location);
    boundaries << xdgUserDirs();
    return TSiteRule(boundaries);
}

TSiteRule::TSiteRule(const QStringList &boundaries)
{
    for (const QString &folder : boundaries)
        if (!folder.isEmpty())
            m_boundaries << canonicalOrClean(folder);
    m_boundaries.removeDuplicates();
}

bool TSiteRule::IsBoundary(const QString &folder) const
{
    struct stat here, above;
    return boundaryAt(folder, &here, &above);
}

bool TSiteRule::isListed(const QString &folder) const
{
    return folder == QLatin1String("/") || m_boundaries.contains(folder);
}

bool TSiteRule::boundaryAt(const QString &folder, struct stat *here, struct stat *above) const
{
    if (isListed(folder))
        return true;
    if (!statOf(folder, here) || !statOf(parentOf(folder), above))
        return true; // what cannot be looked at is no site's
    return here->st_dev != above->st_dev;
}

bool TSiteRule::IsSharedAsset(const QString &path)
{
    static const QStringList folders = {QStringLiteral("/usr/share/javascript"), QStringLiteral("/usr/share/fonts"),
                                        QStringLiteral("/usr/share/fonts-font-awesome")};
    for (const QString &folder : folders)
        if (path.startsWith(folder + QLatin1Char('/')) && !path.contains(QLatin1String("/../")))
            return true;
    return false;
}

QString TSiteRule::ResolvedFolderPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QString folder = parentOf(clean);
    const QString name = clean.mid(folder.size() + (folder == QLatin1String("/") ? 0 : 1));
    const QString resolved = canonicalOrClean(folder);
    return resolved == QLatin1String("/") ? QLatin1Char('/') + name : resolved + QLatin1Char('/') + name;
}

TSite TSiteRule::SiteOf(const QString &documentPath) const
{
    const QString document = canonicalOrClean(documentPath);
    QString candidate = parentOf(document);
    TSite site;
    // `here` is the candidate's status, `above` its parent's: each folder on
    // the way up is looked at once.
    struct stat here, above;
    if (boundaryAt(candidate, &here, &above)) {
        site.page = document;
        return site;
    }
    // Up from the document's folder while the folders stay below every
    // boundary and with one owner; the topmost index page on the way wins.
    site.root = candidate;
    for (;;) {
        if (hasIndexPage(candidate))
            site.root = candidate;
        const QString up = parentOf(candidate);
        struct stat upper;
        if (isListed(up) || !statOf(parentOf(up), &upper) || above.st_dev != upper.st_dev
            || above.st_uid != here.st_uid)
            break;
        candidate = up;
        here = above;
        above = upper;
    }
    return site;
}
