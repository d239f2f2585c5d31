// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File content search: the block-wise finder against a plain search over the
// same bytes, with the bytes placed across block borders and after holes; the
// bytes it keeps around the match are the file's own around its first match,
// and the snippet made of them holds the match (a page's may hold none).
//
// Input: a flag byte (bit 0 case-sensitive, bit 1 whole words, bits 2-4 the
// layout, bit 5 the snippet reads HTML), a shift byte, a text length byte, the
// text (UTF-8), then the data.

#include "Scratch.h"

#include "search/SearchEngine.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace FuzzCheck {

namespace search {

inline char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Every start offset, every byte compared: the rule as written. Returns the
// first match's offset, or -1.
inline qsizetype refFirstMatch(const QByteArray &file, const QByteArray &text, bool whole, bool cs)
{
    const qsizetype n = file.size(), len = text.size();
    if (len == 0)
        return -1;
    for (qsizetype p = 0; n - p >= len; ++p) {
        qsizetype k = 0;
        while (k < len && (cs ? file[p + k] == text[k] : lowered(file[p + k]) == lowered(text[k])))
            ++k;
        if (k < len)
            continue;
        if (!whole)
            return p;
        const bool beforeOk = p == 0 || !TSearchEngine::isWordByte(static_cast<unsigned char>(file[p - 1]));
        const bool afterOk = p + len == n || !TSearchEngine::isWordByte(static_cast<unsigned char>(file[p + len]));
        if (beforeOk && afterOk)
            return p;
    }
    return -1;
}

// What the finder kept of the file around the match at `at`; empty when right.
inline QString contextFault(const TMatchContext &c, const QByteArray &file, qsizetype at, qsizetype len, bool html)
{
    const qsizetype start = at - c.matchStart;
    if (c.matchStart < 0 || c.matchLength != len || start < 0 || start + c.bytes.size() > file.size())
        return QStringLiteral("the context lies outside the file");
    if (c.bytes != file.mid(start, c.bytes.size()) || c.bytes.size() < c.matchStart + len)
        return QStringLiteral("the context is not the file's bytes around the first match");
    if (c.fromFileStart != (start == 0) || (c.toFileEnd && start + c.bytes.size() != file.size()))
        return QStringLiteral("the context says wrongly where the file starts or ends");
    const TSnippet s = MakeSnippet(c, html);
    // A page whose matches all lie in markup shows the text beside the first, with no match marked.
    if (s.matchStart < 0 || s.matchLength < (html ? 0 : 1) || s.matchStart + s.matchLength > s.text.size())
        return QStringLiteral("the snippet's match lies outside its text");
    return QString();
}

// Writes `parts` at their offsets into a file of `size` bytes; what lies
// between them is a hole.
inline bool writeSparse(const QString &path, qsizetype size, const QList<QPair<qsizetype, QByteArray>> &parts)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, off_t(size)) == 0;
    for (const auto &[at, bytes] : parts)
        ok = ok && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(at)) == bytes.size();
    ::close(fd);
    return ok;
}

} // namespace search

inline QString checkSearch(const QByteArray &data)
{
    using namespace search;
    if (data.size() < 3)
        return QString();
    const int flags = static_cast<unsigned char>(data[0]);
    const bool cs = flags & 1, whole = flags & 2;
    const int layout = (flags >> 2) & 7;
    const qsizetype shift = static_cast<unsigned char>(data[1]);
    const qsizetype textLen = static_cast<unsigned char>(data[2]);
    const QString text = QString::fromUtf8(data.mid(3, textLen));
    const QByteArray body = data.mid(3 + textLen);
    const QByteArray textBytes = text.toUtf8();

    const qsizetype block = TTextFinder::BlockSize;
    QByteArray file;                           // the bytes as the file holds them
    QList<QPair<qsizetype, QByteArray>> parts; // for sparse layouts
    switch (layout) {
    case 1: // the data across the first block border
        file = QByteArray(block - shift, 'x') + body;
        break;
    case 2: // the same with blanks: word borders at the block border
        file = QByteArray(block - shift, ' ') + body;
        break;
    case 3: // a hole, then the data
        parts = {{block - shift, body}};
        file = QByteArray(block - shift, '\0') + body;
        break;
    case 4: // data, a hole of two blocks, the data again
        parts = {{0, body}, {body.size() + 2 * block, body}};
        file = body + QByteArray(2 * block, '\0') + body;
        break;
    case 5: // the data across the second block border, word characters before
        file = QByteArray(2 * block - shift, 'a') + body;
        break;
    default: file = body; break;
    }
    const QString path = scratchPath(QStringLiteral("content.bin"));
    const bool written = parts.isEmpty() ? writeBytes(path, file) : writeSparse(path, file.size(), parts);
    if (!written)
        return QStringLiteral("cannot write the scratch file");

    const qsizetype first = refFirstMatch(file, textBytes, whole, cs);
    const bool expected = first >= 0;
    TTextFinder finder(text, whole, cs);
    const bool got = finder.FileContainsText(QFile::encodeName(path).constData());
    if (got != expected)
        return QStringLiteral("finder says %1 for %2 (case %3, whole %4, layout %5, %6 bytes)")
            .arg(got)
            .arg(shown(text))
            .arg(cs)
            .arg(whole)
            .arg(layout)
            .arg(file.size());
    if (got) {
        const QString fault = contextFault(finder.lastMatch(), file, first, textBytes.size(), flags & 32);
        if (!fault.isEmpty())
            return QStringLiteral("%1 (%2, layout %3)").arg(fault, shown(text)).arg(layout);
    }
    // A second file through the same finder: nothing carries over from the first.
    const bool again = finder.FileContainsText(QFile::encodeName(path).constData());
    if (again != expected)
        return QStringLiteral("finder changed its answer on the second file");
    if (FileContainsText(path, text, whole, cs) != expected)
        return QStringLiteral("FileContainsText differs from the finder");
    return QString();
}

} // namespace FuzzCheck
