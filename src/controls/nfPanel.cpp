// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/nfPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

TnfPanel::TnfPanel(QWidget *parent) : QWidget(parent)
{
    const QPalette pal = palette();
    m_highlightInner = m_highlightOuter = pal.color(QPalette::Light);
    m_shadowInner = m_shadowOuter = pal.color(QPalette::Dark);
    m_layout = new TAlignLayout(this);
    // Only what a resize uncovers gets a paint event; ResizeRepaintRegion adds the bands.
    setAttribute(Qt::WA_StaticContents);
    m_eraseBackground = false;
    setEraseBackground(true);
    updateMargins();
}

void TnfPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    update();
}

void TnfPanel::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void TnfPanel::setBevelInner(TBevelCut cut)
{
    if (cut == m_bevelInner)
        return;
    m_bevelInner = cut;
    updateMargins();
    update();
}

void TnfPanel::setBevelOuter(TBevelCut cut)
{
    if (cut == m_bevelOuter)
        return;
    m_bevelOuter = cut;
    updateMargins();
    update();
}

void TnfPanel::setBevelWidth(int width)
{
    width = std::max(1, width);
    if (width == m_bevelWidth)
        return;
    m_bevelWidth = width;
    updateMargins();
    update();
}

void TnfPanel::setBorderWidth(int width)
{
    width = std::max(0, width);
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    updateMargins();
    update();
}

QColor TnfPanel::Color() const
{
    return palette().color(backgroundRole());
}

void TnfPanel::setColor(const QColor &color)
{
    if (color == Color())
        return;
    QPalette pal = palette();
    pal.setColor(backgroundRole(), color);
    setPalette(pal);
    update();
}

void TnfPanel::setEraseBackground(bool on)
{
    const bool changed = on != m_eraseBackground;
    m_eraseBackground = on;
    // Erasing is Qt's fill of the background before paintEvent; without it
    // the panel's own painting and its children cover the area.
    setAutoFillBackground(on);
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    setAttribute(Qt::WA_NoSystemBackground, !on);
    if (changed)
        update();
}

void TnfPanel::colorChanged(QColor &slot, const QColor &color, TBevelCut cut)
{
    if (color == slot)
        return;
    slot = color;
    if (cut != bvNone)
        update();
}

void TnfPanel::setHighlightBevelInnerColor(const QColor &color)
{
    colorChanged(m_highlightInner, color, m_bevelInner);
}
void TnfPanel::setShadowBevelInnerColor(const QColor &color)
{
    colorChanged(m_shadowInner, color, m_bevelInner);
}
void TnfPanel::setHighlightBevelOuterColor(const QColor &color)
{
    colorChanged(m_highlightOuter, color, m_bevelOuter);
}
void TnfPanel::setShadowBevelOuterColor(const QColor &color)
{
    colorChanged(m_shadowOuter, color, m_bevelOuter);
}

int TnfPanel::BandWidth() const
{
    int b = m_borderWidth;
    if (m_bevelInner != bvNone)
        b += m_bevelWidth;
    if (m_bevelOuter != bvNone)
        b += m_bevelWidth;
    return b;
}

void TnfPanel::updateMargins()
{
    const int b = BandWidth();
    m_layout->setContentsMargins(b, b, b, b);
}

QRegion TnfPanel::ResizeRepaintRegion(const QSize &oldSize, const QSize &newSize) const
{
    if (m_fullRepaint || !m_caption.isEmpty())
        return QRegion(0, 0, std::max(oldSize.width(), newSize.width()), std::max(oldSize.height(), newSize.height()));
    const int b = BandWidth();
    QRegion region;
    if (b <= 0)
        return region;
    const auto bands = [&](const QSize &size) {
        const int w = size.width(), h = size.height();
        if (newSize.width() != oldSize.width())
            region += QRect(QPoint(w - b - 1, 0), QPoint(w - 1, h - 1));
        if (newSize.height() != oldSize.height())
            region += QRect(QPoint(0, h - b - 1), QPoint(w - 1, h - 1));
    };
    bands(newSize);
    bands(oldSize);
    return region & QRect(QPoint(0, 0), newSize);
}

void TnfPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().isValid())
        update(ResizeRepaintRegion(event->oldSize(), event->size()));
    else
        update();
}

void TnfPanel::Frame3D(QPainter &painter, QRect &rect, const QColor &top, const QColor &bottom, int n)
{
    // Windows-style edges: right and bottom exclusive, lines drawn pixel by pixel.
    int l = rect.left(), t = rect.top();
    int r = rect.left() + rect.width() - 1, b = rect.top() + rect.height() - 1;
    for (int i = 0; i < n; ++i) {
        if (r >= l && b >= t) {
            painter.fillRect(l, t + 1, 1, b - t, top);    // left column
            painter.fillRect(l, t, r - l, 1, top);        // top row, not the corner
            painter.fillRect(r, t, 1, b - t + 1, bottom); // right column
            painter.fillRect(l, b, r - l + 1, 1, bottom); // bottom row with both corners
        }
        ++l;
        ++t;
        --r;
        --b;
    }
    rect = QRect(QPoint(l, t), QPoint(r, b));
}

void TnfPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    const QColor panel = Color();
    if (m_bevelOuter != bvNone) {
        const bool lowered = m_bevelOuter == bvLowered;
        Frame3D(p, r, lowered ? m_shadowOuter : m_highlightOuter, lowered ? m_highlightOuter : m_shadowOuter,
                m_bevelWidth);
    }
    Frame3D(p, r, panel, panel, m_borderWidth);
    if (m_bevelInner != bvNone) {
        const bool lowered = m_bevelInner == bvLowered;
        Frame3D(p, r, lowered ? m_shadowInner : m_highlightInner, lowered ? m_highlightInner : m_shadowInner,
                m_bevelWidth);
    }
    p.fillRect(r, panel);
    if (m_caption.isEmpty())
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = fontMetrics().height();
    const int top = (r.top() + r.bottom() + 1 - lineHeight) / 2;
    const QRect line(r.left(), top, r.width(), lineHeight);
    int flags = Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextSingleLine;
    flags |= m_alignment == taLeftJustify    ? Qt::AlignLeft
             : m_alignment == taRightJustify ? Qt::AlignRight
                                             : Qt::AlignHCenter;
    p.drawText(line, flags, m_caption);
}
