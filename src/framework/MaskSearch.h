// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Wildcard masks of the file list, the file search and link handling.
// "*" is any run of characters, "?" exactly one; after a star only the first
// occurrence of the next literal is tried, so a match never backtracks and its
// cost grows linearly with the name.

// Fills `masks` from a text such as "*.htm; *.html,*.txt". `extend` widens masks
// without a dot ('htm' -> '*htm*', 'ab?' -> 'ab?*'); without `caseSensitive` the
// masks are lowered.
void ParseMasks(const QString &text, QStringList &masks, bool extend, bool caseSensitive);

// Whether a bare file name matches at least one mask of a list made by ParseMasks.
bool MatchesMasks(const QString &name, const QStringList &masks, bool exact, bool caseSensitive);

// One prepared (already lowered when needed) name against one prepared mask.
// `exact` decides whether a mask without wildcards must equal the name or may
// occur anywhere in it.
bool MatchMask(QStringView name, QStringView mask, bool exact);

// The convenience form: parse, match case-insensitively with widening, discard.
bool MatchesMaskText(const QString &name, const QString &maskText);

namespace MaskMatch {

// The matcher over any character type, so the file search can match the raw
// bytes of ASCII names without building a QString per entry.
template <typename C> qsizetype findLiteral(const C *s, qsizetype n, qsizetype from, const C *lit, qsizetype len)
{
    if (len == 0)
        return from <= n ? from : -1;
    const C first = lit[0];
    for (qsizetype i = from; i + len <= n; ++i) {
        if (s[i] != first)
            continue;
        qsizetype k = 1;
        while (k < len && s[i + k] == lit[k])
            ++k;
        if (k == len)
            return i;
    }
    return -1;
}

template <typename C> bool matchMask(const C *name, qsizetype n, const C *mask, qsizetype m, bool exact)
{
    if (m == 1 && mask[0] == C('*'))
        return true;
    if (m == 3 && mask[0] == C('*') && mask[1] == C('.') && mask[2] == C('*'))
        return findLiteral(name, n, 0, mask + 1, 1) >= 0;

    bool wild = false;
    for (qsizetype i = 0; i < m && !wild; ++i)
        wild = mask[i] == C('*') || mask[i] == C('?');
    if (!wild) {
        // Without a wildcard the token walk below could only match the whole
        // name, which the containment test already covers.
        if (exact)
            return n == m && findLiteral(name, n, 0, mask, m) == 0;
        return m > 0 && findLiteral(name, n, 0, mask, m) >= 0; // "" occurs nowhere
    }

    qsizetype p = 0; // next unused character of the name
    bool star = false;
    qsizetype i = 0;
    while (i < m) {
        const C c = mask[i];
        if (c == C('?')) {
            if (p >= n)
                return false;
            ++p;
            ++i;
        } else if (c == C('*')) {
            star = true;
            ++i;
        } else {
            qsizetype j = i + 1;
            while (j < m && mask[j] != C('*') && mask[j] != C('?'))
                ++j;
            const qsizetype len = j - i;
            if (star) {
                const qsizetype at = findLiteral(name, n, p, mask + i, len);
                if (at < 0)
                    return false;
                p = at + len;
                star = false;
            } else {
                if (p + len > n)
                    return false;
                for (qsizetype k = 0; k < len; ++k)
                    if (name[p + k] != mask[i + k])
                        return false;
                p += len;
            }
            i = j;
        }
    }
    return star || p == n;
}

} // namespace MaskMatch
