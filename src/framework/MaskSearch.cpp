// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/MaskSearch.h"

namespace {

bool hasAnyOf(const QString &s, const char *chars)
{
    for (const char *c = chars; *c; ++c)
        if (s.contains(QLatin1Char(*c)))
            return true;
    return false;
}

// Blanks and control characters: every code at or below the space.
QString trimControls(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b).toString();
}

} // namespace

void ParseMasks(const QString &text, QStringList &masks, bool extend, bool caseSensitive)
{
    masks.clear();
    if (text.isEmpty()) {
        masks.append(QStringLiteral("*"));
        return;
    }
    QString rest = text;
    rest.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!rest.endsWith(QLatin1Char(';')))
        rest.append(QLatin1Char(';'));

    qsizetype start = 0;
    for (;;) {
        const qsizetype sep = rest.indexOf(QLatin1Char(';'), start);
        if (sep < 0)
            break;
        QString item = trimControls(QStringView(rest).mid(start, sep - start));
        masks.append(caseSensitive ? item : item.toLower());
        start = sep + 1;
    }

    if (extend) {
        for (QString &item : masks) {
            if (!hasAnyOf(item, "*?."))
                item = QLatin1Char('*') + item + QLatin1Char('*');
            else if (!item.contains(QLatin1Char('.')) && !item.endsWith(QLatin1Char('*')))
                item.append(QLatin1Char('*'));
        }
    }
    // The list's order does not change any result; it is sorted as the platform's
    // sorted string list keeps it, duplicates from the text left in place.
    masks.sort(Qt::CaseInsensitive);
}

bool MatchMask(QStringView name, QStringView mask, bool exact)
{
    return MaskMatch::matchMask(name.utf16(), name.size(), mask.utf16(), mask.size(), exact);
}

bool MatchesMasks(const QString &name, const QStringList &masks, bool exact, bool caseSensitive)
{
    if (name.isEmpty())
        return true;
    if (masks.isEmpty())
        return false;
    // "*" takes every name: no lowered copy of it is needed (a folder of a
    // million files shown whole would make a million).
    for (const QString &mask : masks)
        if (mask.size() == 1 && mask.front() == QLatin1Char('*'))
            return true;
    const QString prepared = caseSensitive ? name : name.toLower();
    for (const QString &mask : masks)
        if (MatchMask(prepared, mask, exact))
            return true;
    return false;
}

bool MatchesMaskText(const QString &name, const QString &maskText)
{
    QStringList masks;
    ParseMasks(maskText, masks, true, false);
    return MatchesMasks(name, masks, true, false);
}
