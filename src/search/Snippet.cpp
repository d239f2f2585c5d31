// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/Snippet.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Characters kept before and after the match: about a wide row's worth, as a
// search may keep hundreds of thousands of them.
constexpr qsizetype KeepBefore = 50;
constexpr qsizetype KeepAfter = 150;
const QChar Ellipsis(0x2026);

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c);
}
bool isHexDigit(char c)
{
    return isAsciiDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

bool isBlank(char16_t c)
{
    // Controls (C0, DEL, C1) and the no-break space read as blanks on one line.
    return c <= 0x20 || (c >= 0x7f && c <= 0xa0);
}

// Appends text, each run of blanks as one blank and each run of replacement
// characters (invalid or binary bytes) as one.
void appendCollapsed(QString &out, QStringView text)
{
    const qsizetype old = out.size();
    out.resize(old + text.size());
    QChar *const begin = out.data();
    QChar *d = begin + old;
    char16_t last = old ? begin[old - 1].unicode() : 0;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (isBlank(c)) {
            if (last == u' ')
                continue;
            c = u' ';
        } else if (c == QChar::ReplacementCharacter && last == c) {
            continue;
        }
        *d++ = QChar(c);
        last = c;
    }
    out.truncate(d - begin);
}

void appendBytes(QString &out, const char *p, qsizetype n)
{
    if (n > 0)
        appendCollapsed(out, QString::fromUtf8(p, n));
}

// A "<" that opens markup: a tag, an end tag, a comment or a declaration.
bool opensTag(const char *p, qsizetype i, qsizetype n)
{
    return p[i] == '<' && i + 1 < n
           && (isAsciiAlpha(p[i + 1]) || p[i + 1] == '/' || p[i + 1] == '!' || p[i + 1] == '?');
}

// Elements that run inside a line; every other tag separates words.
bool isInlineTag(const QByteArray &name)
{
    static const char *const inlineTags[] = {"a",    "abbr", "b",     "bdi",  "bdo",    "big",    "cite", "code",
                                             "data", "dfn",  "em",    "font", "i",      "kbd",    "mark", "q",
                                             "s",    "samp", "small", "span", "strike", "strong", "sub",  "sup",
                                             "time", "tt",   "u",     "var",  "wbr"};
    for (const char *t : inlineTags)
        if (name == t)
            return true;
    return false;
}

// The Latin-1 names, in code point order from U+00A0.
const char *const latin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct TNamedChar
{
    const char *name;
    char32_t code;
};
const TNamedChar otherNames[] = {
    {"quot", 34},     {"amp", 38},      {"apos", 39},     {"lt", 60},       {"gt", 62},       {"OElig", 338},
    {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},    {"fnof", 402},    {"circ", 710},
    {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},   {"thinsp", 8201}, {"zwnj", 8204},   {"zwj", 8205},
    {"lrm", 8206},    {"rlm", 8207},    {"ndash", 8211},  {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},
    {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},
    {"bull", 8226},   {"hellip", 8230}, {"permil", 8240}, {"prime", 8242},  {"Prime", 8243},  {"lsaquo", 8249},
    {"rsaquo", 8250}, {"euro", 8364},   {"trade", 8482},  {"larr", 8592},   {"uarr", 8593},   {"rarr", 8594},
    {"darr", 8595},   {"harr", 8596},   {"minus", 8722},  {"ne", 8800},     {"le", 8804},     {"ge", 8805}};

char32_t namedChar(const char *p, qsizetype n)
{
    const QByteArray name(p, n);
    for (int i = 0; i < 96; ++i)
        if (name == latin1Names[i])
            return char32_t(0xa0 + i);
    for (const TNamedChar &c : otherNames)
        if (name == c.name)
            return c.code;
    return 0;
}

// A character reference at p[i] ("&amp;", "&#38;", "&#x26;"): its character and
// the index after its ";", or 0 when there is none.
qsizetype readReference(const char *p, qsizetype i, qsizetype n, char32_t *code)
{
    qsizetype j = i + 1;
    char32_t c = 0;
    if (j < n && p[j] == '#') {
        ++j;
        const bool hex = j < n && (p[j] == 'x' || p[j] == 'X');
        if (hex)
            ++j;
        const qsizetype digits = j;
        while (j < n && j - digits < 8 && (hex ? isHexDigit(p[j]) : isAsciiDigit(p[j]))) {
            const char d = p[j];
            const int v = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
            c = c * (hex ? 16 : 10) + char32_t(v);
            ++j;
        }
        if (j == digits || j >= n || p[j] != ';')
            return 0;
        if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            c = QChar::ReplacementCharacter;
    } else {
        while (j < n && j - i <= 10 && isAsciiAlnum(p[j]))
            ++j;
        if (j == i + 1 || j >= n || p[j] != ';')
            return 0;
        c = namedChar(p + i + 1, j - i - 1);
        if (!c)
            return 0;
    }
    *code = c;
    return j + 1;
}

// An HTML page's bytes in pieces: its text, character references, and markup
// (a tag, a comment, a declaration, the body of a script or style).
enum class TPart { Text, Reference, Markup };
struct TPiece
{
    TPart part;
    qsizetype start;
    qsizetype end;
    bool separates = false; // markup that parts words (a block tag) reads as a blank
    char32_t code = 0;      // a reference's character
};

bool startsWithNoCase(const char *p, qsizetype n, const char *word)
{
    for (qsizetype k = 0; word[k]; ++k)
        if (k >= n || (p[k] | 0x20) != word[k])
            return false;
    return true;
}

// Where the script, style or comment that p[from, ...) is inside of ends:
// after its end tag's ">" or its "-->"; -1 when not within the bytes.
qsizetype closingEnd(const char *p, qsizetype from, qsizetype to, TMatchContext::TInside inside)
{
    for (qsizetype i = from; i < to; ++i) {
        if (inside == TMatchContext::inComment) {
            if (to - i >= 3 && std::memcmp(p + i, "-->", 3) == 0)
                return i + 3;
            continue;
        }
        if (p[i] == '<'
            && startsWithNoCase(p + i, to - i, inside == TMatchContext::inScript ? "</script" : "</style")) {
            const void *gt = std::memchr(p + i, '>', std::size_t(to - i));
            return gt ? (static_cast<const char *>(gt) - p) + 1 : -1;
        }
    }
    return -1;
}

// Cuts p[from, to) into pieces. `inTag`: the bytes begin inside a tag whose
// "<" lies before them. Markup that runs past the end sets *cut.
std::vector<TPiece> htmlPieces(const char *p, qsizetype from, qsizetype to, bool inTag, TMatchContext::TInside inside,
                               bool *cut)
{
    std::vector<TPiece> pieces;
    auto add = [&](TPart part, qsizetype a, qsizetype b, bool separates = false, char32_t code = 0) {
        if (a >= b)
            return;
        if (part == TPart::Text && !pieces.empty() && pieces.back().part == TPart::Text && pieces.back().end == a)
            pieces.back().end = b;
        else
            pieces.push_back({part, a, b, separates, code});
    };
    qsizetype i = from;
    if (inside != TMatchContext::inText) {
        // Up to the end of the script, style or comment the bytes begin in.
        const qsizetype end = closingEnd(p, from, to, inside);
        add(TPart::Markup, i, end < 0 ? to : end, true);
        if (end < 0) {
            *cut = true;
            return pieces;
        }
        i = end;
    } else if (inTag) {
        const void *gt = std::memchr(p + i, '>', std::size_t(to - i));
        const qsizetype end = gt ? (static_cast<const char *>(gt) - p) + 1 : to;
        add(TPart::Markup, i, end, true);
        i = end;
    }
    qsizetype run = i; // start of the text not yet added
    while (i < to) {
        if (opensTag(p, i, to)) {
            add(TPart::Text, run, i);
            qsizetype end = -1;
            if (to - i >= 4 && std::memcmp(p + i, "<!--", 4) == 0) {
                for (qsizetype k = i + 4; k + 3 <= to && end < 0; ++k)
                    if (std::memcmp(p + k, "-->", 3) == 0)
                        end = k + 3;
            } else {
                const void *gt = std::memchr(p + i, '>', std::size_t(to - i));
                end = gt ? (static_cast<const char *>(gt) - p) + 1 : -1;
            }
            if (end < 0) {
                add(TPart::Markup, i, to, true);
                *cut = true;
                return pieces;
            }
            const bool closing = p[i + 1] == '/';
            qsizetype k = i + 1 + (closing ? 1 : 0);
            QByteArray name;
            while (k < end && isAsciiAlnum(p[k]))
                name.append(char(p[k++] | 0x20));
            // A script's or style's body is no text, up to its end tag.
            if (!closing && (name == "script" || name == "style")) {
                const QByteArray close = "</" + name;
                qsizetype body = end;
                while (body < to && !startsWithNoCase(p + body, to - body, close.constData()))
                    ++body;
                if (body >= to) {
                    add(TPart::Markup, i, to, true);
                    *cut = true;
                    return pieces;
                }
                const void *gt = std::memchr(p + body, '>', std::size_t(to - body));
                if (!gt) {
                    add(TPart::Markup, i, to, true);
                    *cut = true;
                    return pieces;
                }
                end = (static_cast<const char *>(gt) - p) + 1;
            }
            add(TPart::Markup, i, end, !isInlineTag(name));
            i = run = end;
            continue;
        }
        if (p[i] == '&') {
            char32_t code = 0;
            const qsizetype after = readReference(p, i, to, &code);
            if (after > 0) {
                add(TPart::Text, run, i);
                add(TPart::Reference, i, after, false, code);
                i = run = after;
                continue;
            }
        }
        ++i;
    }
    add(TPart::Text, run, to);
    return pieces;
}

// The text of the pieces within p[from, to): a reference counts only whole.
QString piecesText(const char *p, const std::vector<TPiece> &pieces, qsizetype from, qsizetype to)
{
    QString out;
    for (const TPiece &piece : pieces) {
        const qsizetype a = std::max(piece.start, from);
        const qsizetype b = std::min(piece.end, to);
        if (a >= b)
            continue;
        switch (piece.part) {
        case TPart::Text: appendBytes(out, p + a, b - a); break;
        case TPart::Reference:
            if (a == piece.start && b == piece.end && piece.code != 0xad) // a soft hyphen only marks a break
                appendCollapsed(out, QString::fromUcs4(&piece.code, 1));
            break;
        case TPart::Markup:
            if (piece.separates)
                appendCollapsed(out, u" ");
            break;
        }
    }
    return out;
}

// The piece that holds byte `at`, or null.
const TPiece *pieceAt(const std::vector<TPiece> &pieces, qsizetype at)
{
    const auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                                     [](qsizetype v, const TPiece &piece) { return v < piece.end; });
    return it != pieces.end() && it->start <= at ? &*it : nullptr;
}

// Whether the bytes begin inside a tag whose "<" lies before them: a ">"
// comes before any "<" that opens markup.
bool beginsInTag(const char *p, qsizetype from, qsizetype n)
{
    for (qsizetype k = from; k < n; ++k) {
        if (opensTag(p, k, n))
            return false;
        if (p[k] == '>')
            return true;
    }
    return false;
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Bytes of a UTF-8 sequence that starts with c (1 for invalid leads).
int sequenceLength(unsigned char c)
{
    return c >= 0xf0 && c < 0xf8 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
}

} // namespace

namespace {

// The bytes were cut from a file at arbitrary places: [from, to) starts and
// ends on whole characters.
void wholeCharacters(const TMatchContext &context, qsizetype ms, qsizetype me, qsizetype *from, qsizetype *to)
{
    const QByteArray &b = context.bytes;
    const char *p = b.constData();
    *from = 0;
    if (!context.fromFileStart)
        while (*from < ms && *from < 3 && isContinuation(p[*from]))
            ++*from;
    *to = b.size();
    if (!context.toFileEnd) {
        for (qsizetype k = *to - 1; k >= me && k >= *to - 3; --k) {
            if (isContinuation(p[k]))
                continue;
            if (k + sequenceLength(static_cast<unsigned char>(p[k])) > *to)
                *to = k;
            break;
        }
    }
}

// The first of the context's matches that lies whole in the page's text, or -1.
qsizetype firstMatchInText(const TMatchContext &context, const std::vector<TPiece> &pieces, qsizetype ms,
                           qsizetype length, qsizetype to)
{
    auto inText = [&](qsizetype at) {
        const TPiece *piece = pieceAt(pieces, at);
        return piece && piece->part == TPart::Text && at + length <= piece->end;
    };
    if (inText(ms))
        return ms;
    for (qsizetype later : context.laterMatches)
        if (later > ms && later + length <= to && inText(later))
            return later;
    return -1;
}

} // namespace

bool MatchShownAsText(const TMatchContext &context)
{
    const QByteArray &b = context.bytes;
    const char *p = b.constData();
    const qsizetype ms = std::clamp<qsizetype>(context.matchStart, 0, b.size());
    const qsizetype me = std::clamp<qsizetype>(ms + context.matchLength, ms, b.size());
    if (me == ms)
        return false;
    qsizetype from, to;
    wholeCharacters(context, ms, me, &from, &to);
    bool cut = false;
    const std::vector<TPiece> pieces =
        htmlPieces(p, from, to, !context.fromFileStart && beginsInTag(p, from, to), context.beginsInside, &cut);
    return firstMatchInText(context, pieces, ms, me - ms, to) >= 0;
}

TSnippet MakeSnippet(const TMatchContext &context, bool html)
{
    TSnippet snippet;
    const QByteArray &b = context.bytes;
    const char *p = b.constData();
    const qsizetype ms = std::clamp<qsizetype>(context.matchStart, 0, b.size());
    const qsizetype me = std::clamp<qsizetype>(ms + context.matchLength, ms, b.size());
    if (me == ms)
        return snippet;
    qsizetype from, to;
    wholeCharacters(context, ms, me, &from, &to);

    QString before, match, after;
    bool cutBefore = !context.fromFileStart;
    bool cutAfter = !context.toFileEnd;
    if (html) {
        bool cut = false;
        const std::vector<TPiece> pieces =
            htmlPieces(p, from, to, !context.fromFileStart && beginsInTag(p, from, to), context.beginsInside, &cut);
        cutAfter = cutAfter || cut;
        const qsizetype length = me - ms;
        const qsizetype shown = firstMatchInText(context, pieces, ms, length, to);
        if (shown >= 0) {
            before = piecesText(p, pieces, from, shown);
            appendBytes(match, p + shown, length);
            after = piecesText(p, pieces, shown + length, to);
        } else {
            // Only markup matched: the text on either side of it, never the tag.
            const TPiece *piece = pieceAt(pieces, ms);
            const qsizetype seam = piece ? piece->end : me;
            before = piecesText(p, pieces, from, seam);
            after = piecesText(p, pieces, seam, to);
        }
    } else {
        appendBytes(before, p + from, ms - from);
        appendBytes(match, p + ms, me - ms);
        appendBytes(after, p + me, to - me);
    }

    // Keep the end of the text before and the start of the text after, cut at
    // a blank where one is near.
    if (before.size() > KeepBefore) {
        qsizetype cutAt = before.size() - KeepBefore;
        const qsizetype blank = before.indexOf(QLatin1Char(' '), cutAt);
        if (blank >= 0 && blank - cutAt < 16)
            cutAt = blank;
        else if (before.at(cutAt).isLowSurrogate())
            ++cutAt; // not half a character
        before.remove(0, cutAt);
        cutBefore = true;
    }
    if (after.size() > KeepAfter) {
        qsizetype cutAt = KeepAfter;
        const qsizetype blank = after.lastIndexOf(QLatin1Char(' '), cutAt);
        if (blank >= 0 && cutAt - blank < 16)
            cutAt = blank;
        else if (after.at(cutAt - 1).isHighSurrogate())
            --cutAt;
        after.truncate(cutAt);
        cutAfter = true;
    }
    // One blank at each seam.
    if (match.isEmpty() && before.endsWith(QLatin1Char(' ')) && after.startsWith(QLatin1Char(' ')))
        after.remove(0, 1);
    if (match.startsWith(QLatin1Char(' ')) && before.endsWith(QLatin1Char(' ')))
        before.chop(1);
    if (match.endsWith(QLatin1Char(' ')) && after.startsWith(QLatin1Char(' ')))
        after.remove(0, 1);
    if (cutBefore)
        while (before.startsWith(QLatin1Char(' ')))
            before.remove(0, 1);
    if (cutAfter)
        while (after.endsWith(QLatin1Char(' ')))
            after.chop(1);

    QString &text = snippet.text;
    if (cutBefore)
        text.append(Ellipsis);
    text.append(before);
    snippet.matchStart = text.size();
    text.append(match);
    snippet.matchLength = match.size();
    text.append(after);
    if (cutAfter)
        text.append(Ellipsis);
    // No blank at either end of the line; the match keeps its place.
    qsizetype lead = 0;
    while (lead < snippet.matchStart && text.at(lead) == QLatin1Char(' '))
        ++lead;
    text.remove(0, lead);
    snippet.matchStart -= lead;
    while (text.size() > snippet.matchStart + snippet.matchLength && text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return snippet;
}

bool IsHtmlName(const char *name, qsizetype length)
{
    qsizetype dot = length;
    while (dot > 0 && name[dot - 1] != '.')
        --dot;
    if (dot == 0)
        return false;
    QByteArray ext(name + dot, length - dot);
    for (char &c : ext)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    static const char *const htmlExtensions[] = {"htm", "html", "shtml", "xhtml", "xht", "asp", "aspx"};
    for (const char *e : htmlExtensions)
        if (ext == e)
            return true;
    return false;
}

TMatchContext::TInside PageStateAfter(const char *p, qsizetype from, qsizetype to, TMatchContext::TInside state)
{
    // An opening is one only when the bytes after it show its name ends.
    auto opens = [&](qsizetype i, const char *word, qsizetype n) {
        return startsWithNoCase(p + i, to - i, word) && i + n < to && !isAsciiAlnum(p[i + n]);
    };
    qsizetype i = from;
    while (i < to) {
        if (state == TMatchContext::inText) {
            const void *lt = std::memchr(p + i, '<', std::size_t(to - i));
            if (!lt)
                break;
            i = static_cast<const char *>(lt) - p;
            if (to - i >= 4 && std::memcmp(p + i, "<!--", 4) == 0) {
                state = TMatchContext::inComment;
                i += 4;
            } else if (opens(i, "<script", 7)) {
                state = TMatchContext::inScript;
                i += 7;
            } else if (opens(i, "<style", 6)) {
                state = TMatchContext::inStyle;
                i += 6;
            } else {
                ++i;
            }
            continue;
        }
        const qsizetype end = closingEnd(p, i, to, state);
        if (end < 0)
            break;
        state = TMatchContext::inText;
        i = end;
    }
    return state;
}
