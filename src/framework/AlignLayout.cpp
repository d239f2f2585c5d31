// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/AlignLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

// Extents no widget can have would overflow the sums below.
int boundedExtent(int extent)
{
    return std::clamp(extent, 0, QWIDGETSIZE_MAX);
}

} // namespace

TAlignLayout::TAlignLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The container's size is the user's; children adapt to it, never the reverse.
    setSizeConstraint(QLayout::SetNoConstraint);
}

TAlignLayout::~TAlignLayout()
{
    for (const Item &entry : std::as_const(m_items))
        delete entry.item;
}

void TAlignLayout::addWidget(QWidget *widget, TAlign align, int extent)
{
    addChildWidget(widget);
    Item entry;
    entry.item = new QWidgetItem(widget);
    entry.align = align;
    if (extent < 0)
        extent = (align == alLeft || align == alRight) ? widget->width() : widget->height();
    entry.extent = boundedExtent(extent);
    m_items.append(entry);
    invalidate();
}

void TAlignLayout::addItem(QLayoutItem *item)
{
    Item entry;
    entry.item = item;
    m_items.append(entry);
    invalidate();
}

QLayoutItem *TAlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int TAlignLayout::indexOfWidget(const QWidget *widget) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (widget && m_items.at(i).item->widget() == widget)
            return i;
    return -1;
}

TAlign TAlignLayout::align(const QWidget *widget) const
{
    const int i = indexOfWidget(widget);
    return i < 0 ? alNone : m_items.at(i).align;
}

void TAlignLayout::setAlign(QWidget *widget, TAlign align)
{
    const int i = indexOfWidget(widget);
    if (i < 0 || m_items.at(i).align == align)
        return;
    Item &entry = m_items[i];
    const bool wasHorizontal = entry.align == alLeft || entry.align == alRight;
    const bool isHorizontal = align == alLeft || align == alRight;
    if (wasHorizontal != isHorizontal || entry.align == alNone || entry.align == alClient)
        entry.extent = isHorizontal ? widget->width() : widget->height();
    entry.align = align;
    invalidate();
}

int TAlignLayout::extent(const QWidget *widget) const
{
    const int i = indexOfWidget(widget);
    return i < 0 ? 0 : m_items.at(i).extent;
}

void TAlignLayout::setExtent(QWidget *widget, int extent)
{
    const int i = indexOfWidget(widget);
    extent = boundedExtent(extent);
    if (i < 0 || m_items.at(i).extent == extent)
        return;
    m_items[i].extent = extent;
    invalidate();
    // Apply at once, as the framework realigns when a size is set; the
    // splitter and the saved sizes read the geometry right after.
    if (parentWidget())
        setGeometry(geometry().isValid() ? geometry() : parentWidget()->rect());
}

QList<QWidget *> TAlignLayout::widgets() const
{
    QList<QWidget *> result;
    for (const Item &entry : m_items)
        if (QWidget *w = entry.item->widget())
            result.append(w);
    return result;
}

TAlignLayout *TAlignLayout::of(const QWidget *child)
{
    if (!child || !child->parentWidget())
        return nullptr;
    return qobject_cast<TAlignLayout *>(child->parentWidget()->layout());
}

QList<QRect> TAlignLayout::Arrange(const QRect &rect, const QList<Entry> &entries)
{
    QList<QRect> result(entries.size());
    // Edges of the rectangle still free, exclusive right and bottom.
    int left = rect.left(), top = rect.top();
    int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign pass : order) {
        for (int i = 0; i < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            if (e.align != pass || !e.visible)
                continue;
            const int width = std::max(0, right - left);
            const int height = std::max(0, bottom - top);
            const int extent = boundedExtent(e.extent);
            switch (pass) {
            case alTop:
                result[i] = QRect(left, top, width, extent);
                top += extent;
                break;
            case alBottom:
                result[i] = QRect(left, bottom - extent, width, extent);
                bottom -= extent;
                break;
            case alLeft:
                result[i] = QRect(left, top, extent, height);
                left += extent;
                break;
            case alRight:
                result[i] = QRect(right - extent, top, extent, height);
                right -= extent;
                break;
            default: result[i] = QRect(left, top, width, height); break;
            }
        }
    }
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).align == alNone || !entries.at(i).visible)
            result[i] = entries.at(i).current;
    return result;
}

void TAlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QList<Entry> entries;
    entries.reserve(m_items.size());
    for (const Item &item : std::as_const(m_items)) {
        Entry e;
        e.align = item.align;
        e.extent = item.extent;
        QWidget *w = item.item->widget();
        e.visible = w ? !w->isHidden() : !item.item->isEmpty();
        e.current = item.item->geometry();
        entries.append(e);
    }
    const QList<QRect> places = Arrange(contentsRect(), entries);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        if (item.align == alNone || !entries.at(i).visible)
            continue;
        if (QWidget *w = item.item->widget())
            w->setGeometry(places.at(i)); // exact pixels; size hints do not apply
        else
            item.item->setGeometry(places.at(i));
    }
}

QSize TAlignLayout::sizeHint() const
{
    int width = 0, height = 0;
    for (const Item &item : m_items) {
        QWidget *w = item.item->widget();
        if (w && w->isHidden())
            continue;
        // Extents are bounded, so the sums stay well inside an int.
        if (item.align == alTop || item.align == alBottom)
            height = std::min(height + item.extent, QWIDGETSIZE_MAX);
        else if (item.align == alLeft || item.align == alRight)
            width = std::min(width + item.extent, QWIDGETSIZE_MAX);
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize TAlignLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}
