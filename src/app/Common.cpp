// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Common.h"

#include "framework/DesktopOpen.h"

#include <QCoreApplication>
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

namespace {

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

} // namespace

void RunFile(const QString &path, QObject *context, std::function<void(const QString &failure)> done)
{
    // fromLocalFile, never QUrl(path): names may hold "#", "%" or "?".
    OpenOnDesktop(QUrl::fromLocalFile(path), context, std::move(done));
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
