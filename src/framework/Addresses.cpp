// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Addresses.h"
#include "framework/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>

TPathStyle TPathStyle::Unix()
{
    TPathStyle s;
    s.separators = QStringLiteral("/");
    s.separator = QLatin1Char('/');
    s.leadingSeparatorIsRoot = true;
    return s;
}

TPathStyle TPathStyle::Windows()
{
    TPathStyle s;
    s.separators = QStringLiteral("\\");
    s.separator = QLatin1Char('\\');
    s.driveMark = QLatin1Char(':');
    s.urlSeparator = QLatin1Char('/');
    return s;
}

TPathStyle TPathStyle::Native()
{
#ifdef Q_OS_WIN
    return Windows();
#else
    return Unix();
#endif
}

namespace {

bool isSeparator(QChar c, const TPathStyle &style)
{
    return style.separators.contains(c);
}

// Index of the character that ends the last component's predecessor: the last
// separator or drive mark, or -1.
qsizetype lastComponentEnd(const QString &path, const TPathStyle &style)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (isSeparator(c, style) || (!style.driveMark.isNull() && c == style.driveMark))
            return i;
    }
    return -1;
}

QStringList addressFields(const QString &address)
{
    return address.split(QLatin1Char('#'), Qt::SkipEmptyParts);
}

} // namespace

QString AddBackslash(const QString &path, const TPathStyle &style)
{
    if (path.isEmpty() || path.endsWith(style.separator))
        return path;
    return path + style.separator;
}

QString AddressToPath(const QString &address, const TPathStyle &style)
{
    QString path = address;
    // Where the root is a separator, "file:///x" keeps that separator: '/x'.
    if (!style.leadingSeparatorIsRoot && path.startsWith(QLatin1String("file:///")))
        path.remove(0, 8);
    else if (path.startsWith(QLatin1String("file://")))
        path.remove(0, 7);
    if (!style.urlSeparator.isNull())
        path.replace(style.urlSeparator, style.separator);
    return path;
}

QString AddressFile(const QString &address)
{
    return addressFields(address).value(0);
}

QString AddressAnchor(const QString &address)
{
    return addressFields(address).value(1);
}

bool SplitDocumentAddress(const QString &address, QString *path, QString *anchor)
{
    if (IsExistingFile(address)) {
        *path = address;
        anchor->clear();
        return true;
    }
    // Each run of "#" is one cut, tried from the end: the longest name wins.
    for (qsizetype cut = address.lastIndexOf(QLatin1Char('#')); cut > 0;) {
        qsizetype end = cut;
        while (end > 0 && address.at(end - 1) == QLatin1Char('#'))
            --end;
        if (end == 0)
            break;
        const QString candidate = address.left(end);
        if (IsExistingFile(candidate)) {
            *path = candidate;
            *anchor = AddressFile(address.mid(end));
            return true;
        }
        cut = address.lastIndexOf(QLatin1Char('#'), end - 1);
    }
    return false;
}

QString DocumentOf(const QString &address, const TPathStyle &style)
{
    const qsizetype start = lastComponentEnd(address, style) + 1;
    const qsizetype hash = address.indexOf(QLatin1Char('#'), start);
    if (hash < 0)
        return address;
    QString path, anchor;
    if (SplitDocumentAddress(address, &path, &anchor))
        return path;
    return address.left(hash);
}

QString FolderOfPath(const QString &path, const TPathStyle &style)
{
    const qsizetype end = lastComponentEnd(path, style);
    if (end < 0)
        return QString();
    if (!isSeparator(path.at(end), style))
        return path.left(end + 1); // a drive mark stays: 'C:x.htm' gives 'C:'
    bool keep;
    if (end == 0)
        keep = style.leadingSeparatorIsRoot;
    else {
        const QChar before = path.at(end - 1);
        keep = isSeparator(before, style) || (!style.driveMark.isNull() && before == style.driveMark);
    }
    return path.left(keep ? end + 1 : end);
}

QString FileNameOfPath(const QString &path, const TPathStyle &style)
{
    return path.mid(lastComponentEnd(path, style) + 1);
}

QString FolderOf(const QString &address, const TPathStyle &style)
{
    return FolderOfPath(DocumentOf(address, style), style);
}

QString FileNameOf(const QString &address, const TPathStyle &style)
{
    return FileNameOfPath(DocumentOf(address, style), style);
}

QString LongPathName(const QString &path)
{
    return path;
}

bool FileUrlToAddress(const QString &text, QString *address)
{
    if (!text.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive))
        return false;
    const QUrl url(text);
    if (!url.isValid() || !url.isLocalFile())
        return false;
    // file://localhost/x is /x (RFC 8089); any other host is no local file.
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    QString result = NameFromNative(bytes);
    if (result.isEmpty())
        return false;
    if (url.hasFragment())
        result += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    *address = result;
    return true;
}

QString PathToFileUrl(const QString &path)
{
    return QStringLiteral("file://") + QString::fromLatin1(NativeName(path).toPercentEncoding("/"));
}

QString TypedLocalAddress(const QString &text, const QString &folder)
{
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        return LocalAddress(QDir::homePath() + text.mid(1), folder);
    return LocalAddress(text, folder);
}

QString LocalAddress(const QString &text, const QString &folder)
{
    QString address = text;
    FileUrlToAddress(text, &address);
    if (address.isEmpty() || address.startsWith(QLatin1Char('/')))
        return address;
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? address : address.left(hash);
    if (path.isEmpty())
        return address;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path)) + (hash < 0 ? QString() : address.mid(hash));
}

namespace {

bool statMode(const QString &path, mode_t *mode)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(NativeName(path).constData(), &st) != 0) // keeps bytes that are no UTF-8
        return false;
    *mode = st.st_mode;
    return true;
}

} // namespace

bool IsExistingFile(const QString &path)
{
    mode_t mode;
    return statMode(path, &mode) && S_ISREG(mode);
}

bool IsExistingFolder(const QString &path)
{
    mode_t mode;
    return statMode(path, &mode) && S_ISDIR(mode);
}
