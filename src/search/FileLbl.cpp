// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FileLbl.h"

#include <QEvent>
#include <QFontMetrics>

TFileLabel::TFileLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The text follows the label's width, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TFileLabel::SetFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    updateText();
}

void TFileLabel::SetSeparator(const QString &separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    updateText();
}

void TFileLabel::SetDirection(TDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    updateText();
}

void TFileLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateText();
}

void TFileLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateText();
}

void TFileLabel::updateText()
{
    const QFontMetrics fm(font());
    setText(ShortenedText(m_fileName, m_separator, m_direction, contentsRect().width(),
                          [&fm](const QString &s) { return fm.horizontalAdvance(s); }));
}

QString TFileLabel::ShortenedText(const QString &fileName, const QString &separator, TDirection direction, int width,
                                  const std::function<int(const QString &)> &widthOf)
{
    if (fileName.isEmpty() || separator.isEmpty() || widthOf(fileName) <= width)
        return fileName;
    const QStringList parts = fileName.split(separator);
    const bool drive = parts.first().size() > 1 && parts.first().endsWith(QLatin1Char(':'));
    const QString ellipsis = QStringLiteral("...") + separator;
    const QString &last = parts.last();
    const QString head = drive ? parts.first() + separator : QString();
    const int first = drive ? 1 : 0;              // the first middle part
    const int beforeLast = int(parts.size()) - 2; // the last middle part

    const int wLast = widthOf(last) + widthOf(ellipsis);
    if (wLast >= width)
        return last;
    if (wLast + widthOf(head) >= width)
        return ellipsis + last;

    QString taken;
    if (direction == drFromLeft) {
        for (int i = beforeLast; i >= first; --i) {
            const QString candidate = parts[i] + separator + taken;
            if (widthOf(head + ellipsis + candidate + last) > width)
                break;
            taken = candidate;
        }
        return head + ellipsis + taken + last;
    }
    for (int i = first; i <= beforeLast; ++i) {
        const QString candidate = taken + parts[i] + separator;
        if (widthOf(head + candidate + ellipsis + last) > width)
            break;
        taken = candidate;
    }
    return head + taken + ellipsis + last;
}
