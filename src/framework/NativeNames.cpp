// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NativeNames.h"

#include <algorithm>

namespace {

constexpr char16_t KeptByteBase = 0xDC00; // U+DC80..U+DCFF hold the bytes 0x80..0xFF

bool isKeptByte(const QChar *s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(s[i - 1].unicode()));
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (at most `left` bytes), 0 when
// there is none: overlong forms, surrogates and values past U+10FFFF are not valid.
int sequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    int n;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n || p[1] < lo || p[1] > hi)
        return 0;
    for (int k = 2; k < n; ++k)
        if (!isContinuation(p[k]))
            return 0;
    return n;
}

} // namespace

void NameFromNative(const char *bytes, qsizetype length, QString &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < length && p[i] < 0x80)
        ++i;
    out.resize(0); // keeps the capacity
    out.append(QLatin1String(bytes, i));
    if (i == length)
        return;
    while (i < length) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.append(QChar(char16_t(c)));
            ++i;
            continue;
        }
        const int n = sequenceLength(p + i, length - i);
        if (n == 0) {
            out.append(QChar(char16_t(KeptByteBase + c)));
            ++i;
            continue;
        }
        char32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += n;
    }
}

QString NameFromNative(const char *bytes, qsizetype length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    if (std::all_of(p, p + length, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(bytes, length);
    QString out;
    out.reserve(length);
    NameFromNative(bytes, length, out);
    return out;
}

QString NameFromNative(const QByteArray &bytes)
{
    return NameFromNative(bytes.constData(), bytes.size());
}

bool HasForeignBytes(const QString &name)
{
    const QChar *s = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isKeptByte(s, i))
            return true;
    return false;
}

QByteArray NativeName(const QString &name)
{
    const QChar *s = name.constData();
    const qsizetype n = name.size();
    qsizetype i = 0;
    while (i < n && !QChar::isSurrogate(s[i].unicode()))
        ++i;
    if (i == n)
        return name.toUtf8();
    QByteArray out = QStringView(s, i).toUtf8();
    out.reserve(n * 3);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (isKeptByte(s, i)) {
            out.append(char(c - KeptByteBase));
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            cp = 0xFFFD; // half a pair stands for nothing
        }
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

QString ShownName(const QString &name)
{
    if (!HasForeignBytes(name))
        return name;
    QString out = name;
    const QChar *s = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isKeptByte(s, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

QString VisibleName(const QString &name)
{
    QString out = ShownName(name);
    for (QChar &c : out)
        if (c.unicode() < 0x20)
            c = QChar(char16_t(0x2400 + c.unicode()));
        else if (c.unicode() == 0x7F)
            c = QChar(char16_t(0x2421));
    return out;
}

QString EditedName(const QString &original, const QString &shown, const QString &edited)
{
    if (original.size() != shown.size())
        return edited; // not shown from this name: nothing to keep
    const qsizetype most = std::min(shown.size(), edited.size());
    qsizetype head = 0;
    while (head < most && shown[head] == edited[head])
        ++head;
    qsizetype tail = 0;
    while (tail < most - head && shown[shown.size() - 1 - tail] == edited[edited.size() - 1 - tail])
        ++tail;
    return original.left(head) + edited.mid(head, edited.size() - head - tail) + original.right(tail);
}
