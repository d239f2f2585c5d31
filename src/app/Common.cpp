// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Common.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

QString trimBlanks(const QString &text)
{
    qsizetype s = 0, e = text.size();
    while (s < e && isBlank(text.at(s)))
        ++s;
    while (e > s && isBlank(text.at(e - 1)))
        --e;
    return text.mid(s, e - s);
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

QString LocalAddress(const QString &text, const QString &folder)
{
    QString address = text;
    if (address.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive)) {
        const QUrl url(address);
        if (url.isValid() && url.isLocalFile()) {
            address = url.toLocalFile();
            if (url.hasFragment())
                address += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
        }
    }
    if (address.isEmpty() || address.startsWith(QLatin1Char('/')))
        return address;
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? address : address.left(hash);
    if (path.isEmpty())
        return address;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path)) + (hash < 0 ? QString() : address.mid(hash));
}

bool RunFile(const QString &path)
{
    // fromLocalFile, never QUrl(path): names may hold "#", "%" or "?".
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

TCommandLine SplitCommandLine(const QString &commandLine, const QString &argument)
{
    TCommandLine result;
    const QString line = trimBlanks(commandLine);
    if (line.isEmpty())
        return result;

    QString params;
    if (line.startsWith(QLatin1Char('"'))) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
        if (close < 0) {
            result.program = line.mid(1);
        } else {
            result.program = line.mid(1, close - 1);
            params = line;
            if (!result.program.isEmpty())
                params.remove(QLatin1Char('"') + result.program + QLatin1Char('"'));
            else
                params.remove(0, 2);
            params = trimBlanks(params);
        }
    } else {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        result.program = space < 0 ? line : line.left(space);
        params = space < 0 ? QString() : trimBlanks(line.mid(space + 1));
    }

    // Blanks separate arguments outside double quotes; the quotes themselves
    // only group. "%1" is replaced after the split, inside each argument.
    QString current;
    bool inQuotes = false;
    bool quoted = false; // the argument had quotes: keep it even when empty
    bool inArgument = false;
    auto finish = [&]() {
        if (!inArgument)
            return;
        const QString arg = QString(current).replace(QLatin1String("%1"), argument);
        if (!arg.isEmpty() || quoted)
            result.arguments.append(arg);
        current.clear();
        quoted = inArgument = false;
    };
    for (QChar c : std::as_const(params)) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            quoted = inArgument = true;
        } else if (isBlank(c) && !inQuotes) {
            finish();
        } else {
            current += c;
            inArgument = true;
        }
    }
    finish();
    return result;
}

bool RunCommandLine(const QString &commandLine, const QString &argument)
{
    const TCommandLine cmd = SplitCommandLine(commandLine, argument);
    if (cmd.program.isEmpty())
        return false;
    return QProcess::startDetached(cmd.program, cmd.arguments);
}

QString ProgramFolder()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return AddBackslash(folder, TPathStyle::Unix());
}

bool IsWritableFolder(const QString &folder)
{
    if (!IsExistingFolder(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".pagelens-probe-XXXXXX")));
    return probe.open();
}

namespace {

// A regular file this process may write. Non-blocking: opening a FIFO for
// writing would wait for a reader, before any window is shown.
bool isWritableFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool IsSystemFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QStringList roots{QStringLiteral("/usr"), QStringLiteral("/opt")};
#ifdef PAGELENS_INSTALL_PREFIX
    // A prefix of "/" would make every folder a system one.
    const QString prefix = QDir::cleanPath(QStringLiteral(PAGELENS_INSTALL_PREFIX));
    if (prefix.startsWith(QLatin1Char('/')) && prefix != QLatin1String("/"))
        roots.append(prefix);
#endif
    const QString path = canonicalOrClean(folder);
    for (const QString &root : std::as_const(roots)) {
        for (const QString &form : {root, canonicalOrClean(root)}) {
            if (path == form || path.startsWith(form + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}

QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder)
{
    QString beside = QDir(programFolder).filePath(QStringLiteral("Pagelens.ini"));
    const bool writable = !IsSystemFolder(programFolder) && IsWritableFolder(programFolder)
                          && (!QFileInfo::exists(beside) || isWritableFile(beside));
    return SettingsPathFor(programFolder, userConfigFolder, writable);
}

QString SettingsPathFor(const QString &programFolder, const QString &userConfigFolder, bool programFolderWritable)
{
    QString beside = QDir(programFolder).filePath(QStringLiteral("Pagelens.ini"));
    if (programFolderWritable || userConfigFolder.isEmpty())
        return beside;
    const QString folder = QDir(userConfigFolder).filePath(QStringLiteral("Pagelens"));
    QString own = QDir(folder).filePath(QStringLiteral("Pagelens.ini"));
    // The folder must exist for the first save of an installed copy.
    QDir().mkpath(folder);
    if (!QFileInfo::exists(own) && IsExistingFile(beside)) {
        // An installed copy may ship settings: the user starts from them once.
        QFile::copy(beside, own);
    }
    return own;
}

QString SettingsPath()
{
    static const QString path =
        SettingsPathFor(ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return path;
}

namespace {

bool statMode(const QString &path, mode_t *mode)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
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
