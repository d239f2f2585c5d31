// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/PathsMime.h"

#include "framework/NativeNames.h"

#include <QMimeData>
#include <QUrl>

QByteArray FileUriOf(const QString &path)
{
    // Built from the bytes on disk, never through QUrl: a kept byte of a
    // foreign name must reach the file manager as that byte.
    return QByteArrayLiteral("file://") + NativeName(path).toPercentEncoding("/");
}

QMimeData *PathsMimeData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QByteArray uris, copied = QByteArrayLiteral("copy");
    QStringList text;
    for (const QString &path : paths) {
        const QByteArray uri = FileUriOf(path);
        uris += uri + "\r\n";
        copied += '\n' + uri;
        text << ShownName(path);
    }
    data->setData(QStringLiteral("text/uri-list"), uris);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    data->setText(text.join(QLatin1Char('\n')));
    return data;
}

QStringList LocalPathsOf(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << NameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return paths;
}
