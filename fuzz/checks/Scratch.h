// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace FuzzCheck {

// One scratch folder per process, on a RAM-backed file system when there is one:
// the checks write a file per input and would wear a disk out.
inline QString scratchPath(const QString &name)
{
    static QTemporaryDir dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        return QFile::exists(shm) ? QTemporaryDir(shm + QStringLiteral("/pagelens-fuzz-XXXXXX")) : QTemporaryDir();
    }();
    return dir.filePath(name);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Shows a value in a failure text with its control characters visible.
inline QString shown(const QString &s)
{
    QString out = QStringLiteral("'");
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0) || c.isSpace()
            || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

} // namespace FuzzCheck
