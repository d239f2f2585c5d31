// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/BmpListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TBmpItemDelegate : public QStyledItemDelegate
{
public:
    explicit TBmpItemDelegate(TzBmpListBox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        opt.text.clear();
        opt.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);

        const QRect r = option.rect;
        int x = r.left() + m_box->Offset();
        const QList<QIcon> images = m_box->Images();
        const int image = index.data(TzBmpListBox::ImageIndexRole).toInt();
        if (image >= 0 && image < images.size()) {
            const int size = std::min(m_box->BitmapWidth(), r.height());
            images[image].paint(p, QRect(x, r.top() + (r.height() - size) / 2, size, size));
        }
        x += m_box->BitmapWidth() + m_box->Offset();
        const QRect textRect(x, r.top(), r.right() - x, r.height());
        p->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, textRect.width());
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(2 * m_box->Offset() + m_box->BitmapWidth()
                         + option.fontMetrics.horizontalAdvance(index.data().toString()),
                     std::max(16, option.fontMetrics.height()));
    }

private:
    TzBmpListBox *m_box;
};

} // namespace

TzBmpListBox::TzBmpListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new TBmpItemDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long paths are elided instead
}

void TzBmpListBox::SetBitmapWidth(int width)
{
    if (width != m_bitmapWidth) {
        m_bitmapWidth = width;
        viewport()->update();
    }
}

void TzBmpListBox::SetOffset(int offset)
{
    if (offset != m_offset) {
        m_offset = offset;
        viewport()->update();
    }
}

void TzBmpListBox::SetImages(const QList<QIcon> &images)
{
    m_images = images;
    viewport()->update();
}

QListWidgetItem *TzBmpListBox::AddItem(const QString &text, int imageIndex)
{
    auto *item = new QListWidgetItem(text, this);
    item->setData(ImageIndexRole, imageIndex);
    item->setToolTip(text);
    return item;
}

int TzBmpListBox::ImageIndex(int row) const
{
    const QListWidgetItem *i = item(row);
    return i ? i->data(ImageIndexRole).toInt() : -1;
}

QStringList TzBmpListBox::Texts() const
{
    QStringList t;
    for (int i = 0; i < count(); ++i)
        t << item(i)->text();
    return t;
}

void TzBmpListBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Q_EMIT ItemOpened(currentItem()->text());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TzBmpListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (currentItem() && itemAt(event->position().toPoint()) == currentItem())
        Q_EMIT ItemOpened(currentItem()->text());
}
