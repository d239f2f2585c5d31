// SPDX-License-Identifier: GPL-3.0-or-later
// TestFiles.h: files the tests make in their temporary folders.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace testfiles {

// Writes the whole of data to path, making its folders first.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The whole of the file at path; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files below folder (which ends in "/"), hidden ones left out, in the
// platform's listing order (Qt's unsorted iteration): the order a walk that
// does not sort meets them in.
inline void listingOrder(const QString &folder, QStringList &out)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.fileName().startsWith('.'))
            continue;
        if (fi.isDir() && !fi.isSymLink())
            listingOrder(folder + fi.fileName() + "/", out);
        else if (fi.isFile())
            out << folder + fi.fileName();
    }
}

} // namespace testfiles
