// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Address and path functions: their results fit together for any text, in
// both path styles, and a command line's argument never changes the program
// or the number of arguments.
//
// Input: one byte (bit 0: Windows style), then the address or command line,
// "\n", the argument.

#include "Scratch.h"

#include "app/Common.h"

namespace FuzzCheck {

inline QString checkAddress(const QByteArray &data)
{
    if (data.isEmpty())
        return QString();
    const bool windows = data[0] & 1;
    const TPathStyle style = windows ? TPathStyle::Windows() : TPathStyle::Unix();
    const QByteArray rest = data.mid(1);
    const qsizetype nl = rest.indexOf('\n');
    const QString a = QString::fromUtf8(rest.left(nl < 0 ? rest.size() : nl));
    const QString arg = nl < 0 ? QString() : QString::fromUtf8(rest.mid(nl + 1));
    const QChar sep = style.separator;
    auto endsComponent = [&](QChar c) {
        return style.separators.contains(c) || (!style.driveMark.isNull() && c == style.driveMark);
    };

    const QString ab = AddBackslash(a, style);
    if (a.isEmpty() ? !ab.isEmpty() : (!ab.endsWith(sep) || (a.endsWith(sep) ? ab != a : ab != a + sep)))
        return QStringLiteral("AddBackslash %1 gives %2").arg(shown(a), shown(ab));
    if (AddBackslash(ab, style) != ab)
        return QStringLiteral("AddBackslash is not stable on %1").arg(shown(ab));

    QString refPath = a;
    if (windows && refPath.startsWith(QLatin1String("file:///")))
        refPath.remove(0, 8);
    else if (refPath.startsWith(QLatin1String("file://")))
        refPath.remove(0, 7);
    if (windows)
        refPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString path = AddressToPath(a, style);
    if (path != refPath)
        return QStringLiteral("AddressToPath %1 gives %2, expected %3").arg(shown(a), shown(path), shown(refPath));

    const QString file = AddressFile(a), anchor = AddressAnchor(a);
    if (file.contains(QLatin1Char('#')) || anchor.contains(QLatin1Char('#')))
        return QStringLiteral("AddressFile/Anchor of %1 keep a '#'").arg(shown(a));
    if (!a.contains(QLatin1Char('#')) && (file != a || !anchor.isEmpty()))
        return QStringLiteral("AddressFile/Anchor of %1 without '#'").arg(shown(a));

    for (const QString &addr : {a, path}) {
        const QString doc = DocumentOf(addr, style);
        const QString folder = FolderOf(addr, style);
        const QString name = FileNameOf(addr, style);
        if (!addr.startsWith(doc))
            return QStringLiteral("DocumentOf %1 gives %2").arg(shown(addr), shown(doc));
        if (name.contains(QLatin1Char('#')))
            return QStringLiteral("FileNameOf %1 keeps the anchor: %2").arg(shown(addr), shown(name));
        for (QChar c : name)
            if (endsComponent(c))
                return QStringLiteral("FileNameOf %1 gives %2").arg(shown(addr), shown(name));
        if (doc != folder + name && doc != folder + sep + name)
            return QStringLiteral("%1: folder %2 and name %3 do not make %4")
                .arg(shown(addr), shown(folder), shown(name), shown(doc));
        if (FolderOfPath(doc, style) != folder || FileNameOfPath(doc, style) != name)
            return QStringLiteral("path and address forms differ on %1").arg(shown(addr));
    }
    if (LongPathName(a) != a)
        return QStringLiteral("LongPathName changed %1").arg(shown(a));

    // The argument is data: it cannot become the program or split into more
    // arguments, whatever it holds.
    const QString marker = QStringLiteral("\x01mark\x01");
    // Insertions are the only marker texts when the line has no 0x01 of its own.
    if (!a.contains(QChar(1))) {
        const TCommandLine withMarker = SplitCommandLine(a, marker);
        const TCommandLine real = SplitCommandLine(a, arg);
        if (real.program != withMarker.program)
            return QStringLiteral("the argument %1 changed the program of %2 to %3")
                .arg(shown(arg), shown(a), shown(real.program));
        bool blank = true;
        for (QChar c : a)
            blank = blank && c.unicode() <= ' ';
        if (blank && (!withMarker.program.isEmpty() || !withMarker.arguments.isEmpty()))
            return QStringLiteral("program of %1 is %2").arg(shown(a), shown(withMarker.program));
        for (const QString &x : withMarker.arguments)
            if (x.contains(QLatin1Char('"')))
                return QStringLiteral("a quote of %1 stayed in an argument").arg(shown(a));
        if (!arg.isEmpty()) {
            QStringList expected;
            for (const QString &x : withMarker.arguments)
                expected.append(QString(x).replace(marker, arg));
            if (real.arguments != expected)
                return QStringLiteral("arguments of %1 with %2: %3, expected %4")
                    .arg(shown(a), shown(arg), shown(real.arguments.join(QLatin1Char('|'))),
                         shown(expected.join(QLatin1Char('|'))));
        }
    }
    return QString();
}

} // namespace FuzzCheck
