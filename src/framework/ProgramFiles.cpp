// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ProgramFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Types the desktop's openers start rather than show. Shell, Python, Perl
// and Ruby scripts are all kinds of application/x-executable.
bool startsSomething(const QMimeType &type)
{
    static const QStringList started = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
    };
    if (!type.isValid())
        return false;
    for (const QString &name : started)
        if (type.inherits(name))
            return true;
    return false;
}

} // namespace

bool IsProgramFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: a FIFO put in the file's place must not hold the caller.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true;
    struct stat st = {};
    QByteArray start(4096, '\0'); // enough for the type's signatures
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::pread(fd, start.data(), size_t(start.size()), 0);
    ::close(fd);
    if (got < 0)
        return true;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    start.truncate(qsizetype(got));
    if (start.startsWith("#!")
        || start.startsWith("\x7f"
                            "ELF")
        || start.startsWith("MZ"))
        return true;

    static const QMimeDatabase types;
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    return startsSomething(types.mimeTypeForData(start))
           || startsSomething(types.mimeTypeForFile(target.fileName(), QMimeDatabase::MatchExtension))
           || startsSomething(types.mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension));
}
