// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Masks: ParseMasks and the matcher against a plain step-by-step reading of
// the mask rules, on the same text and name; the byte matcher of the file
// search against the QString one for ASCII.
//
// Input: one flag byte (bit 0 extend, bit 1 case-sensitive parse, bit 2 exact,
// bit 3 case-sensitive match), then the mask text, "\n", the name.

#include "Scratch.h"

#include "framework/MaskSearch.h"

#include <QStringList>

namespace FuzzCheck {

namespace mask {

// Input is capped so one call stays far below the time limit: the matcher's
// cost is (name length) x (longest literal) at worst.
constexpr qsizetype MaxText = 2048;
constexpr qsizetype MaxName = 1024;

inline QStringList refParse(QString text, bool extend, bool caseSensitive)
{
    QStringList list;
    if (text.isEmpty())
        return {QStringLiteral("*")};
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    while (text.contains(QLatin1Char(';'))) {
        const qsizetype sep = text.indexOf(QLatin1Char(';'));
        QString item = text.left(sep);
        while (!item.isEmpty() && item.front().unicode() <= ' ')
            item.remove(0, 1);
        while (!item.isEmpty() && item.back().unicode() <= ' ')
            item.chop(1);
        list.append(caseSensitive ? item : item.toLower());
        text = text.mid(sep + 1);
    }
    if (extend) {
        for (QString &item : list) {
            const bool wild = item.contains(QLatin1Char('*')) || item.contains(QLatin1Char('?'));
            const bool dot = item.contains(QLatin1Char('.'));
            if (!wild && !dot)
                item = QLatin1Char('*') + item + QLatin1Char('*');
            else if (!dot && !item.endsWith(QLatin1Char('*')))
                item += QLatin1Char('*');
        }
    }
    return list;
}

inline bool refMatchMask(const QString &name, const QString &mask, bool exact)
{
    if (mask == QLatin1String("*"))
        return true;
    if (mask == QLatin1String("*.*") && name.contains(QLatin1Char('.')))
        return true;
    const bool wild = mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?'));
    if (!wild) {
        // An empty text occurs nowhere, as the platform's position search has it.
        if (exact ? name == mask : (!mask.isEmpty() && name.contains(mask)))
            return true;
    }
    if (mask.isEmpty())
        return false;
    QStringList tokens;
    for (qsizetype i = 0; i < mask.size();) {
        if (mask[i] == QLatin1Char('*') || mask[i] == QLatin1Char('?')) {
            tokens.append(QString(mask[i]));
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < mask.size() && mask[j] != QLatin1Char('*') && mask[j] != QLatin1Char('?'))
            ++j;
        tokens.append(mask.mid(i, j - i));
        i = j;
    }
    const qsizetype L = name.size();
    qsizetype P = 1;
    bool star = false;
    for (const QString &t : std::as_const(tokens)) {
        if (t == QLatin1String("?")) {
            if (P > L)
                return false;
            ++P;
        } else if (t == QLatin1String("*")) {
            star = true;
        } else if (star) {
            const qsizetype at = name.indexOf(t, P - 1);
            if (at < 0)
                return false;
            P = at + 1 + t.size();
            star = false;
        } else {
            if (name.mid(P - 1, t.size()) != t)
                return false;
            P += t.size();
        }
    }
    return star || P == L + 1;
}

inline bool refMatches(const QString &name, const QStringList &masks, bool exact, bool cs)
{
    if (name.isEmpty())
        return true;
    const QString n = cs ? name : name.toLower();
    for (const QString &m : masks)
        if (refMatchMask(n, m, exact))
            return true;
    return false;
}

inline bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace mask

inline QString checkMasks(const QByteArray &data)
{
    using namespace mask;
    if (data.isEmpty())
        return QString();
    const int flags = static_cast<unsigned char>(data[0]);
    const bool extend = flags & 1, parseCs = flags & 2, exact = flags & 4, matchCs = flags & 8;
    const QByteArray rest = data.mid(1);
    const qsizetype nl = rest.indexOf('\n');
    const QString text = QString::fromUtf8(rest.left(nl < 0 ? rest.size() : nl)).left(MaxText);
    const QString name = nl < 0 ? QString() : QString::fromUtf8(rest.mid(nl + 1)).left(MaxName);

    QStringList masks;
    ParseMasks(text, masks, extend, parseCs);
    QStringList ref = refParse(text, extend, parseCs);
    QStringList sorted = masks;
    sorted.sort();
    ref.sort();
    if (sorted != ref)
        return QStringLiteral("ParseMasks %1 gives %2, the rules %3")
            .arg(shown(text), shown(sorted.join(QLatin1Char('|'))), shown(ref.join(QLatin1Char('|'))));

    const bool got = MatchesMasks(name, masks, exact, matchCs);
    if (got != refMatches(name, ref, exact, matchCs))
        return QStringLiteral("MatchesMasks %1 against %2 gives %3")
            .arg(shown(name), shown(masks.join(QLatin1Char('|'))))
            .arg(got);

    const bool textGot = MatchesMaskText(name, text);
    if (textGot != refMatches(name, refParse(text, true, false), true, false))
        return QStringLiteral("MatchesMaskText %1, %2 gives %3").arg(shown(name), shown(text)).arg(textGot);

    // The file search matches ASCII names as bytes: the same answer for each mask.
    const QString prepared = matchCs ? name : name.toLower();
    const QByteArray nameBytes = prepared.toLatin1();
    for (const QString &m : std::as_const(masks)) {
        const bool one = MatchMask(prepared, m, exact);
        if (one != refMatchMask(prepared, m, exact))
            return QStringLiteral("MatchMask %1, %2 gives %3").arg(shown(prepared), shown(m)).arg(one);
        if (isAscii(prepared) && isAscii(m)) {
            const QByteArray mb = m.toLatin1();
            const bool bytes =
                MaskMatch::matchMask(nameBytes.constData(), nameBytes.size(), mb.constData(), mb.size(), exact);
            if (bytes != one)
                return QStringLiteral("byte matcher %1, %2 gives %3").arg(shown(prepared), shown(m)).arg(bytes);
        }
    }
    return QString();
}

} // namespace FuzzCheck
