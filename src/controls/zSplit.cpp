// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/zSplit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

// The moving bar: drawn over the container while the mouse is dragged.
class TSplitterBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

} // namespace

TzSplitter::TzSplitter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zSplitter"));
    resize(3, height());
    setCursor(Qt::SplitHCursor);
    setAccessibleName(tr("Splitter"));
}

TzSplitter::~TzSplitter()
{
    if (m_keyTarget)
        m_keyTarget->removeEventFilter(this);
    delete m_bar;
}

TAlign TzSplitter::Align() const
{
    if (const TAlignLayout *layout = TAlignLayout::of(this); layout && layout->contains(this))
        return layout->align(this);
    return m_align;
}

void TzSplitter::setAlign(TAlign align)
{
    m_align = align;
    if (TAlignLayout *layout = TAlignLayout::of(this); layout && layout->contains(this))
        layout->setAlign(this, align);
}

void TzSplitter::setBoundLines(TSplitterBoundLines lines)
{
    if (lines == m_boundLines)
        return;
    m_boundLines = lines;
    update();
}

void TzSplitter::setBoundLinesStyle(TBoundLinesStyle style)
{
    if (style == m_boundLinesStyle)
        return;
    m_boundLinesStyle = style;
    update();
}

void TzSplitter::setTopLeftLimit(int limit)
{
    m_topLeftLimit = std::max(1, limit);
}

void TzSplitter::setBottomRightLimit(int limit)
{
    m_bottomRightLimit = std::max(1, limit);
}

bool TzSplitter::vertical() const
{
    const TAlign a = Align();
    return a == alTop || a == alBottom;
}

QWidget *TzSplitter::FindResizedControl() const
{
    QWidget *container = parentWidget();
    if (!container)
        return nullptr;
    QPoint p = pos();
    switch (Align()) {
    case alTop: p.ry() -= 1; break;
    case alBottom: p.ry() += height(); break;
    case alLeft: p.rx() -= 1; break;
    case alRight: p.rx() += width(); break;
    default: return nullptr;
    }
    // The container's controls in creation order; hidden ones have no place.
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w == this || w == m_bar || w->isWindow() || w->isHidden())
            continue;
        if (w->geometry().contains(p))
            return w;
    }
    return nullptr;
}

int TzSplitter::controlExtent() const
{
    return vertical() ? m_control->height() : m_control->width();
}

int TzSplitter::computeMaxSize() const
{
    QWidget *container = parentWidget();
    const TAlignLayout *layout = TAlignLayout::of(this);
    const TAlign a = Align();
    int result;
    if (vertical())
        result = container->height() - (a == alTop ? m_bottomRightLimit : m_topLeftLimit);
    else
        result = container->width() - (a == alLeft ? m_bottomRightLimit : m_topLeftLimit);
    // Every visible control on the same axis takes its room away, the resized one included.
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w == m_bar || w->isWindow() || w->isHidden())
            continue;
        const TAlign wa = layout ? layout->align(w) : alNone;
        if (vertical() && (wa == alTop || wa == alBottom))
            result -= w->height();
        else if (!vertical() && (wa == alLeft || wa == alRight))
            result -= w->width();
    }
    return result + controlExtent();
}

void TzSplitter::calcSplitSize(const QPoint &pos)
{
    const TAlign a = Align();
    m_split = vertical() ? pos.y() - m_downPos.y() : pos.x() - m_downPos.x();
    const int extent = controlExtent();
    int size = 0;
    switch (a) {
    case alTop: size = extent + m_split; break;
    case alBottom: size = extent - m_split; break;
    case alLeft: size = extent + m_split; break;
    case alRight: size = extent - m_split; break;
    default: break;
    }
    m_newSize = size;
    if (size < m_minSize)
        m_newSize = m_minSize;
    else if (size > m_maxSize)
        m_newSize = m_maxSize;
    if (size != m_newSize) {
        // Move the bar to where the clamped size puts the pane's edge.
        if (a == alBottom || a == alRight)
            m_split += size - m_newSize;
        else
            m_split += m_newSize - size;
    }
}

void TzSplitter::moveBar()
{
    if (!m_bar)
        return;
    QRect r = geometry();
    if (vertical())
        r.translate(0, m_split);
    else
        r.translate(m_split, 0);
    m_bar->setGeometry(r);
    m_bar->raise();
    m_bar->show();
}

void TzSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || Dragging()) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWidget *control = FindResizedControl();
    if (!control)
        return;
    m_control = control;
    m_downPos = event->position().toPoint();
    const TAlign a = Align();
    m_minSize = (a == alTop || a == alLeft) ? m_topLeftLimit : m_bottomRightLimit;
    m_maxSize = computeMaxSize();
    calcSplitSize(m_downPos);

    // Escape goes to the focused control; listen there for the drag's length.
    QWidget *focus = QApplication::focusWidget();
    m_keyTarget = (focus && focus->window() == window()) ? focus : window();
    m_keyTarget->installEventFilter(this);

    m_bar = new TSplitterBar(parentWidget());
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    moveBar();
}

void TzSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!Dragging()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    calcSplitSize(event->position().toPoint());
    moveBar();
}

void TzSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (!Dragging() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_bar)
        m_bar->hide();
    QWidget *control = m_control;
    TAlignLayout *layout = TAlignLayout::of(control);
    if (layout && layout->contains(control) && layout->align(control) != alNone) {
        layout->setExtent(control, m_newSize);
    } else {
        // A pane outside the align layout: set its geometry as the framework would.
        QRect r = control->geometry();
        switch (Align()) {
        case alTop: r.setHeight(m_newSize); break;
        case alBottom:
            r.setTop(r.top() + r.height() - m_newSize);
            r.setHeight(m_newSize);
            break;
        case alLeft: r.setWidth(m_newSize); break;
        case alRight:
            r.setLeft(r.left() + r.width() - m_newSize);
            r.setWidth(m_newSize);
            break;
        default: break;
        }
        control->setGeometry(r);
    }
    stopSizing();
}

bool TzSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyTarget && Dragging()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept(); // keep Escape from shortcuts so the key press arrives
            else
                stopSizing();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TzSplitter::stopSizing()
{
    if (Dragging()) {
        delete m_bar;
        m_control = nullptr;
        if (m_keyTarget)
            m_keyTarget->removeEventFilter(this);
        m_keyTarget = nullptr;
    }
    Q_EMIT moved();
}

void TzSplitter::paintEvent(QPaintEvent *)
{
    if (!m_boundLines)
        return;
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    const QColor first = m_boundLinesStyle == lsLowered ? shadow : highlight;
    const QColor second = m_boundLinesStyle == lsLowered ? highlight : shadow;
    const int w = width(), h = height();
    // One-pixel lines along the edges; the area between is left unpainted.
    if (m_boundLines & blTop)
        p.fillRect(0, 0, w, 1, first);
    if (m_boundLines & blLeft)
        p.fillRect(0, 0, 1, h, first);
    if (m_boundLines & blBottom)
        p.fillRect(0, h - 1, w, 1, second);
    if (m_boundLines & blRight)
        p.fillRect(w - 1, 0, 1, h, second);
}
