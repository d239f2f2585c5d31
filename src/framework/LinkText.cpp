// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/LinkText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

bool mustEscape(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return true;
    switch (c) {
    case 0x061c: // Arabic letter mark
    case 0x200e: // left-to-right mark
    case 0x200f: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default: break;
    }
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Escapes undone until nothing changes: a mail program may decode once more
// than a browser does.
QString decodedWhole(const QString &text)
{
    QString current = text;
    for (int round = 0; round < 8; ++round) {
        const QString next = QUrl::fromPercentEncoding(current.toUtf8());
        if (next == current)
            break;
        current = next;
    }
    return current;
}

bool namesAttachment(const QString &field)
{
    // Some mail programs split the decoded text again, at "&" and "=", and
    // trim what they find.
    const QStringList pieces = decodedWhole(field).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        QString name = piece.section(QLatin1Char('='), 0, 0);
        while (!name.isEmpty() && name.front().unicode() <= ' ')
            name.remove(0, 1);
        while (!name.isEmpty() && name.back().unicode() <= ' ')
            name.chop(1);
        name = name.toLower();
        if (name == QLatin1String("attach") || name == QLatin1String("attachment"))
            return true;
    }
    return false;
}

} // namespace

QString VisibleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (mustEscape(c.unicode()))
            out +=
                QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString MailtoWithoutAttachments(const QString &address)
{
    static const QLatin1String scheme("mailto:");
    if (!address.startsWith(scheme, Qt::CaseInsensitive))
        return address;
    // The fields begin after the first "?", or after an escaped one, which a
    // mail program that decodes the whole address first would take for it.
    static const QRegularExpression separator(QStringLiteral("\\?|%(25)*3f"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = separator.match(address);
    if (!found.hasMatch())
        return address;
    const qsizetype question = found.capturedStart();
    QStringList kept;
    const QStringList fields = address.mid(found.capturedEnd()).split(QLatin1Char('&'));
    for (const QString &field : fields)
        if (!namesAttachment(field))
            kept.append(field);
    if (kept.isEmpty())
        return address.left(question);
    return address.left(found.capturedEnd()) + kept.join(QLatin1Char('&'));
}
