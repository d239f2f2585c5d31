// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Paths.h"

namespace {

template <typename S> S withSlash(S path)
{
    if (!path.isEmpty() && !path.endsWith('/'))
        path.append('/');
    return path;
}

template <typename S> S withoutSlash(S path)
{
    qsizetype n = path.size();
    while (n > 1 && path.at(n - 1) == '/')
        --n;
    path.truncate(n);
    return path;
}

} // namespace

QString withTrailingSlash(const QString &path)
{
    return withSlash(path);
}
QByteArray withTrailingSlash(const QByteArray &path)
{
    return withSlash(path);
}
QString withoutTrailingSlash(const QString &path)
{
    return withoutSlash(path);
}
QByteArray withoutTrailingSlash(const QByteArray &path)
{
    return withoutSlash(path);
}
