#pragma once

// File content search: the block-wise finder against a plain search over the
// same bytes, with the bytes placed across block borders and after holes.
//
// Input: a flag byte (bit 0 case-sensitive, bit 1 whole words, bits 2-4 the
// layout), a shift byte, a text length byte, the text (UTF-8), then the data.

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

// Every start offset, every byte compared: the rule as written.
inline bool refContains(const QByteArray &file, const QByteArray &text, bool whole, bool cs)
{
    const qsizetype n = file.size(), len = text.size();
    if (len == 0)
        return false;
    for (qsizetype p = 0; n - p >= len; ++p) {
        qsizetype k = 0;
        while (k < len && (cs ? file[p + k] == text[k] : lowered(file[p + k]) == lowered(text[k])))
            ++k;
        if (k < len)
            continue;
        if (!whole)
            return true;
        const bool beforeOk = p == 0 || !TSearchEngine::isWordByte(static_cast<unsigned char>(file[p - 1]));
        const bool afterOk = p + len == n || !TSearchEngine::isWordByte(static_cast<unsigned char>(file[p + len]));
        if (beforeOk && afterOk)
            return true;
    }
    return false;
}

// Writes `parts` at their offsets into a file of `size` bytes; what lies
// between them is a hole.
inline bool writeSparse(const QString &path, qsizetype size,
                        const QList<QPair<qsizetype, QByteArray>> &parts)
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
    QByteArray file;                                  // the bytes as the file holds them
    QList<QPair<qsizetype, QByteArray>> parts;        // for sparse layouts
    switch (layout) {
    case 1:   // the data across the first block border
        file = QByteArray(block - shift, 'x') + body;
        break;
    case 2:   // the same with blanks: word borders at the block border
        file = QByteArray(block - shift, ' ') + body;
        break;
    case 3:   // a hole, then the data
        parts = {{block - shift, body}};
        file = QByteArray(block - shift, '\0') + body;
        break;
    case 4:   // data, a hole of two blocks, the data again
        parts = {{0, body}, {body.size() + 2 * block, body}};
        file = body + QByteArray(2 * block, '\0') + body;
        break;
    case 5:   // the data across the second block border, word characters before
        file = QByteArray(2 * block - shift, 'a') + body;
        break;
    default:
        file = body;
        break;
    }
    const QString path = scratchPath(QStringLiteral("content.bin"));
    const bool written = parts.isEmpty() ? writeBytes(path, file) : writeSparse(path, file.size(), parts);
    if (!written)
        return QStringLiteral("cannot write the scratch file");

    const bool expected = refContains(file, textBytes, whole, cs);
    TTextFinder finder(text, whole, cs);
    const bool got = finder.FileContainsText(QFile::encodeName(path).constData());
    if (got != expected)
        return QStringLiteral("finder says %1 for %2 (case %3, whole %4, layout %5, %6 bytes)")
            .arg(got).arg(shown(text)).arg(cs).arg(whole).arg(layout).arg(file.size());
    // A second file through the same finder: nothing carries over from the first.
    const bool again = finder.FileContainsText(QFile::encodeName(path).constData());
    if (again != expected)
        return QStringLiteral("finder changed its answer on the second file");
    if (FileContainsText(path, text, whole, cs) != expected)
        return QStringLiteral("FileContainsText differs from the finder");
    return QString();
}

} // namespace FuzzCheck
