// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The bytes around the first match of a file, as the content test read them.
struct TMatchContext
{
    QByteArray bytes;
    qsizetype matchStart = 0; // where the match begins within bytes
    qsizetype matchLength = 0;
    QList<qsizetype> laterMatches; // further matches within bytes, in order
    bool fromFileStart = false;    // bytes begin with the file's first byte
    bool toFileEnd = false;        // bytes end with the file's last byte
    // For a page: the bytes begin inside a script, a style or a comment
    // (whose bytes are no text), as the reading so far found.
    enum TInside { inText, inScript, inStyle, inComment };
    TInside beginsInside = inText;
};

// Reads page bytes on from `state`: where p[from, to) leaves it.
TMatchContext::TInside PageStateAfter(const char *p, qsizetype from, qsizetype to, TMatchContext::TInside state);

// The text shown under a hit: one line of readable text around the match.
struct TSnippet
{
    QString text;
    qsizetype matchStart = 0; // the match within text, shown in bold
    qsizetype matchLength = 0;

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const TSnippet &o) const = default;
};

// Turns the raw bytes into one line of text: line ends, tabs and control bytes
// become single blanks, invalid UTF-8 shows as U+FFFD, and an ellipsis marks
// text cut off before or after. With `html` the line is the page's text: tags,
// comments and the bodies of scripts and styles are dropped (block tags leave
// a blank) and character references are decoded. The match shown is the first
// one in that text; when every match lies in markup, the line is the text
// nearest the first, with an empty match where the markup was.
TSnippet MakeSnippet(const TMatchContext &context, bool html);
// Whether a page's snippet of these bytes shows a match in its text.
bool MatchShownAsText(const TMatchContext &context);

// Whether a file name (UTF-8 bytes) says the file is an HTML page.
bool IsHtmlName(const char *name, qsizetype length);
