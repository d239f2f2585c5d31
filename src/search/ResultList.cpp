// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ResultList.h"

#include "search/SearchResults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int Indent = 12; // the snippet line sits under the path, indented

// The second line's colour: between text and background, so the path leads.
QColor mutedColor(const QPalette &palette, QPalette::ColorGroup group)
{
    const QColor text = palette.color(group, QPalette::Text);
    const QColor base = palette.color(group, QPalette::Base);
    return QColor::fromRgbF(text.redF() * 0.65f + base.redF() * 0.35f, text.greenF() * 0.65f + base.greenF() * 0.35f,
                            text.blueF() * 0.65f + base.blueF() * 0.35f);
}

} // namespace

void TSearchHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString path = opt.text;
    opt.text.clear(); // the style draws background, selection and focus; the text is ours
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    opt.text = path;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor textColor = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QFontMetrics fm(opt.font);
    const int lineH = fm.height();
    const QString snippet = index.data(TSearchResultsModel::SnippetRole).toString();
    const int top =
        snippet.isEmpty() ? area.top() + (area.height() - lineH) / 2 : area.top() + (area.height() - 2 * lineH) / 2;

    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(textColor);
    const QRect pathLine(area.left(), top, area.width(), lineH);
    painter->drawText(pathLine, Qt::AlignLeft | Qt::AlignVCenter, shownPath(path, fm, pathLine.width()));

    if (!snippet.isEmpty()) {
        const qsizetype ms =
            std::clamp<qsizetype>(index.data(TSearchResultsModel::MatchStartRole).toLongLong(), 0, snippet.size());
        const qsizetype ml = std::clamp<qsizetype>(index.data(TSearchResultsModel::MatchLengthRole).toLongLong(), 0,
                                                   snippet.size() - ms);
        QFont bold = opt.font;
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        const QRect line(area.left() + Indent, top + lineH, std::max(0, area.width() - Indent), lineH);
        QString before = snippet.left(ms);
        QString match = bfm.elidedText(snippet.mid(ms, ml), Qt::ElideRight, line.width());
        QString after = snippet.mid(ms + ml);
        const int matchW = bfm.horizontalAdvance(match);
        const int rest = std::max(0, line.width() - matchW);
        const int beforeW = fm.horizontalAdvance(before);
        const int afterW = fm.horizontalAdvance(after);
        if (beforeW + afterW > rest) {
            // Keep the match in sight: the text before it gets a third of the
            // room, or what the text after it leaves.
            const int beforeRoom = std::min(beforeW, std::max(rest / 3, rest - afterW));
            before = fm.elidedText(before, Qt::ElideLeft, beforeRoom);
            after = fm.elidedText(after, Qt::ElideRight, rest - fm.horizontalAdvance(before));
        }
        const QColor muted = selected ? textColor : mutedColor(opt.palette, group);
        int x = line.left();
        painter->setPen(muted);
        painter->drawText(QRect(x, line.top(), line.right() - x + 1, lineH), Qt::AlignLeft | Qt::AlignVCenter, before);
        x += fm.horizontalAdvance(before);
        painter->setFont(bold);
        painter->setPen(textColor);
        painter->drawText(QRect(x, line.top(), line.right() - x + 1, lineH), Qt::AlignLeft | Qt::AlignVCenter, match);
        x += matchW;
        painter->setFont(opt.font);
        painter->setPen(muted);
        painter->drawText(QRect(x, line.top(), std::max(0, line.right() - x + 1), lineH),
                          Qt::AlignLeft | Qt::AlignVCenter, after);
    }
    painter->restore();
}

QString TSearchHitDelegate::shownPath(const QString &path, const QFontMetrics &fm, int width)
{
    return fm.elidedText(path, Qt::ElideMiddle, width);
}

QSize TSearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QFontMetrics fm(opt.font);
    const auto *model = qobject_cast<const TSearchResultsModel *>(index.model());
    const int lines = model && model->hasSnippets() ? 2 : 1;
    // No width of its own: the row is as wide as the list, and the path elides.
    return QSize(1, lines * fm.height() + 4);
}

TSearchResultList::TSearchResultList(QWidget *parent) : QListView(parent), m_model(new TSearchResultsModel(this))
{
    setModel(m_model);
    setItemDelegate(new TSearchHitDelegate(this));
    setUniformItemSizes(true); // rows are laid out without asking each one
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TSearchResultList::count() const
{
    return m_model->rowCount();
}

QString TSearchResultList::path(int row) const
{
    return row >= 0 && row < count() ? m_model->hit(row).path : QString();
}

void TSearchResultList::setCurrentRow(int row)
{
    setCurrentIndex(m_model->index(row, 0));
}

int TSearchResultList::pickedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void TSearchResultList::keyPressEvent(QKeyEvent *event)
{
    // The focused row is the one Enter opens, picked or not; an empty list
    // leaves Enter to the window (Start).
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && current.isValid()) {
        event->accept();
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        Q_EMIT openRequested();
        return;
    }
    QListView::keyPressEvent(event);
}
