// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/qLstView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyledItemDelegate>

#include <algorithm>
#include <stdexcept>

namespace {

// Uniform item sizes keep the layout of a huge folder fast, but the view takes
// the one size from its last item: in list and small-icon views every caption
// was cut to that item's width. Here that item is as wide as the widest caption.
class TListItemDelegate : public QStyledItemDelegate
{
public:
    explicit TListItemDelegate(TCustomQuickListView *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int widest = m_owner->ListTextWidth();
        const int style = m_owner->ViewStyle();
        if (widest > 0 && (style == vsList || style == vsSmallIcon)) {
            const int own = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
            size.rwidth() += std::max(0, widest - own);
        }
        return size;
    }

private:
    TCustomQuickListView *m_owner;
};

} // namespace

TqIconOptions::TqIconOptions(TCustomQuickListView *owner) : QObject(owner), m_owner(owner)
{
    if (!owner)
        throw std::invalid_argument("TqIconOptions - Invalid owner");
}

void TqIconOptions::SetArrangement(TIconArrangement value)
{
    if (value == m_arrangement)
        return;
    m_arrangement = value;
    m_owner->applyIconOptions();
}

void TqIconOptions::SetAutoArrange(bool value)
{
    if (value == m_autoArrange)
        return;
    m_autoArrange = value;
    m_owner->applyIconOptions();
}

void TqIconOptions::SetWrapText(bool value)
{
    if (value == m_wrapText)
        return;
    m_wrapText = value;
    m_owner->applyIconOptions();
}

TQuickSelectionModel::TQuickSelectionModel(QAbstractItemModel *model, TCustomQuickListView *owner)
    : QItemSelectionModel(model, owner), m_owner(owner)
{}

bool TQuickSelectionModel::allowed(int row)
{
    return row < 0 || m_owner->CanChange(row, ctState);
}

void TQuickSelectionModel::setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    if (index.isValid() && index.row() != currentIndex().row() && !allowed(index.row()))
        return;
    QItemSelectionModel::setCurrentIndex(index, command);
}

void TQuickSelectionModel::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel::select(QItemSelection(index, index), command);
}

void TQuickSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (!selection.isEmpty() && (command & (Select | Toggle))) {
        const int row = selection.first().top();
        if (!isRowSelected(row) && !allowed(row))
            return;
    }
    QItemSelectionModel::select(selection, command);
}

TCustomQuickListView::TCustomQuickListView(QWidget *parent) : QWidget(parent)
{
    resize(250, 150);
    setFocusPolicy(Qt::StrongFocus);
    m_iconOptions = new TqIconOptions(this);

    m_report = new QTreeView(this);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true); // constant-time layout for huge folders
    m_report->setAllColumnsShowFocus(true);
    m_report->setSortingEnabled(false); // the list sorts by its own rules
    m_report->setIconSize(QSize(16, 16));
    // By pixels, so a rescan can put the rows back exactly where they were.
    m_report->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_report->header()->setStretchLastSection(false);
    m_report->header()->setSortIndicatorShown(false);
    m_report->header()->setSectionsMovable(false);
    connect(m_report->header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });

    m_icons = new QListView(this);
    m_icons->setUniformItemSizes(true);
    m_icons->setItemDelegate(new TListItemDelegate(this));
    m_icons->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_icons->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);

    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_report), static_cast<QAbstractItemView *>(m_icons)}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The menu opens on the release; the press only selects.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            if (!m_rightPressed) // the keyboard's menu key
                showPopup(view->viewport()->mapToGlobal(pos));
        });
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_icons);
    SetMultiSelect(false);
    SetColumnClick(true); // a tree view's header is not clickable by default
    m_hideSelection = false;
    SetHideSelection(true);
    applyViewStyle();
}

TCustomQuickListView::~TCustomQuickListView() = default;

void TCustomQuickListView::SetItemModel(QAbstractItemModel *model)
{
    m_model = model;
    m_report->setModel(model);
    m_icons->setModel(model);
    QItemSelectionModel *oldReport = m_report->selectionModel();
    QItemSelectionModel *oldIcons = m_icons->selectionModel();
    m_selection = new TQuickSelectionModel(model, this);
    m_report->setSelectionModel(m_selection);
    m_icons->setSelectionModel(m_selection);
    delete oldReport;
    delete oldIcons;
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current); });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                for (const QItemSelection &s : {selected, deselected})
                    for (const QItemSelectionRange &r : s)
                        Change(r.top(), ctState);
            });
}

void TCustomQuickListView::currentRowChanged(const QModelIndex &current)
{
    if (m_quietIndexChanges) {
        m_rememberedIndex = current.isValid() ? current.row() : -1;
        return;
    }
    if (!current.isValid() || current.row() == m_rememberedIndex)
        return;
    m_rememberedIndex = current.row();
    Q_EMIT OnItemIndexChange(m_rememberedIndex);
    m_rightButtonDown = false;
}

bool TCustomQuickListView::CanChange(int item, TItemChange kind)
{
    bool allow = true;
    Q_EMIT OnChanging(item, kind, &allow);
    return allow;
}

void TCustomQuickListView::Change(int item, TItemChange kind)
{
    Q_EMIT OnChange(item, kind);
}

void TCustomQuickListView::HeaderClick(int)
{}

void TCustomQuickListView::SetViewStyle(int style)
{
    if (style < vsIcon || style > vsReport || style == m_viewStyle)
        return;
    m_viewStyle = TViewStyle(style);
    applyViewStyle();
}

void TCustomQuickListView::applyViewStyle()
{
    const bool hadFocus = CurrentView()->hasFocus();
    if (m_viewStyle == vsReport) {
        m_stack->setCurrentWidget(m_report);
    } else {
        applyIconOptions();
        m_stack->setCurrentWidget(m_icons);
    }
    // The shown view takes the control's focus, so that the keys (arrows,
    // Enter, Delete) reach it from the first focus on, whoever gives it.
    setFocusProxy(CurrentView());
    if (hadFocus)
        CurrentView()->setFocus();
    ViewStyleChanged();
}

void TCustomQuickListView::applyIconOptions()
{
    switch (m_viewStyle) {
    case vsIcon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(80, m_iconOptions->WrapText() ? 68 : 52));
        m_icons->setFlow(m_iconOptions->Arrangement() == iaTop ? QListView::LeftToRight : QListView::TopToBottom);
        m_icons->setWordWrap(m_iconOptions->WrapText());
        m_icons->setWrapping(true);
        break;
    case vsSmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize());
        m_icons->setFlow(m_iconOptions->Arrangement() == iaTop ? QListView::LeftToRight : QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        break;
    case vsList:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize());
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        break;
    case vsReport: return;
    }
    m_icons->setMovement(QListView::Static); // which also ends dragging out of it
    SetDragOut(m_dragOut);
    m_icons->setResizeMode(m_iconOptions->AutoArrange() || m_viewStyle == vsList ? QListView::Adjust
                                                                                 : QListView::Fixed);
}

void TCustomQuickListView::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    const auto triggers = value ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
    m_report->setEditTriggers(triggers);
    m_icons->setEditTriggers(triggers);
}

void TCustomQuickListView::SetMultiSelect(bool value)
{
    m_multiSelect = value;
    const auto mode = value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_report->setSelectionMode(mode);
    m_icons->setSelectionMode(mode);
}

void TCustomQuickListView::SetHideSelection(bool value)
{
    if (value == m_hideSelection)
        return;
    m_hideSelection = value;
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_report), static_cast<QAbstractItemView *>(m_icons)}) {
        QPalette p = view->palette();
        const QPalette base = QApplication::palette(view);
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   value ? base.color(QPalette::Inactive, QPalette::Base)
                         : base.color(QPalette::Inactive, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   value ? base.color(QPalette::Inactive, QPalette::Text)
                         : base.color(QPalette::Inactive, QPalette::HighlightedText));
        view->setPalette(p);
    }
}

void TCustomQuickListView::SetShowColumnHeaders(bool value)
{
    m_showColumnHeaders = value;
    m_report->header()->setVisible(value);
}

void TCustomQuickListView::SetColumnClick(bool value)
{
    m_columnClick = value;
    m_report->header()->setSectionsClickable(value);
}

void TCustomQuickListView::SetBorderStyle(int value)
{
    m_borderStyle = value == bsNone ? bsNone : bsSingle;
    const auto shape = m_borderStyle == bsNone ? QFrame::NoFrame : QFrame::StyledPanel;
    m_report->setFrameShape(shape);
    m_icons->setFrameShape(shape);
}

int TCustomQuickListView::ItemIndex() const
{
    if (!m_selection)
        return -1;
    int first = -1;
    for (const QItemSelectionRange &r : m_selection->selection())
        if (first < 0 || r.top() < first)
            first = r.top();
    return first;
}

int TCustomQuickListView::ItemCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

void TCustomQuickListView::SelectItem(int index)
{
    if (!m_model || index < 0 || index >= m_model->rowCount())
        return;
    m_selection->setCurrentIndex(m_model->index(index, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TCustomQuickListView::EnsureVisible(int index, bool partial)
{
    if (!m_model || index < 0 || index >= m_model->rowCount())
        return;
    QAbstractItemView *view = CurrentView();
    const QModelIndex idx = m_model->index(index, 0);
    if (partial && view->visualRect(idx).intersects(view->viewport()->rect()))
        return;
    view->scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void TCustomQuickListView::Arrange(int code)
{
    if (m_viewStyle == vsIcon || m_viewStyle == vsSmallIcon) {
        if (code == arAlignLeft)
            m_icons->setFlow(QListView::TopToBottom);
        else if (code == arAlignTop)
            m_icons->setFlow(QListView::LeftToRight);
    }
    m_icons->doItemsLayout();
}

bool TCustomQuickListView::IsEditing() const
{
    const QWidget *viewport = CurrentView()->viewport();
    for (const QWidget *child : viewport->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return true;
    return false;
}

int TCustomQuickListView::ColumnWidth(int column) const
{
    return m_report->header()->sectionSize(column);
}

void TCustomQuickListView::SetColumnWidth(int column, int width)
{
    m_report->header()->resizeSection(column, width);
}

void TCustomQuickListView::SetListTextWidth(int width)
{
    if (width == m_listTextWidth)
        return;
    m_listTextWidth = width;
    if (m_viewStyle == vsList || m_viewStyle == vsSmallIcon)
        m_icons->doItemsLayout();
}

void TCustomQuickListView::SetDragOut(bool on)
{
    m_dragOut = on;
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_report), static_cast<QAbstractItemView *>(m_icons)}) {
        view->setDragEnabled(on);
        view->setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
        view->setDefaultDropAction(Qt::CopyAction);
    }
}

QAbstractItemView *TCustomQuickListView::CurrentView() const
{
    return m_viewStyle == vsReport ? static_cast<QAbstractItemView *>(m_report) : m_icons;
}

void TCustomQuickListView::showPopup(const QPoint &globalPos)
{
    if (m_popupMenu && m_popupEnabled)
        m_popupMenu->popup(globalPos);
}

bool TCustomQuickListView::eventFilter(QObject *watched, QEvent *event)
{
    const bool onViewport = watched == m_report->viewport() || watched == m_icons->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (onViewport) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::RightButton) {
                m_rightButtonDown = true;
                m_rightPressed = true;
            } else {
                m_rightButtonDown = false;
                if (e->button() == Qt::LeftButton) {
                    m_dragItemIndex = -1;
                    m_leftPressed = true;
                }
            }
            Q_EMIT OnMouseDown(e->button(), e->modifiers(), e->position().toPoint());
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (onViewport && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Q_EMIT OnDblClick();
        break;
    case QEvent::MouseButtonRelease:
        if (onViewport) {
            auto *e = static_cast<QMouseEvent *>(event);
            const QPoint global = e->globalPosition().toPoint();
            m_popupEnabled = true;
            Q_EMIT OnMouseUp(e->button(), e->modifiers(), e->position().toPoint());
            if (e->button() == Qt::LeftButton && m_leftPressed) {
                m_leftPressed = false;
                Q_EMIT OnClick();
            } else if (e->button() == Qt::RightButton && m_rightPressed) {
                m_rightPressed = false;
                showPopup(global);
            }
        }
        break;
    case QEvent::KeyPress:
        if (!onViewport) {
            auto *e = static_cast<QKeyEvent *>(event);
            m_rightButtonDown = false;
            Q_EMIT OnKeyDown(e->key(), e->modifiers());
        }
        break;
    case QEvent::FocusIn:
        if (!onViewport) {
            // A view that gets the focus without a current item makes the
            // first one current, which would report an item-index change and
            // open that file. Focus alone selects nothing: an invalid current
            // index, set on purpose, keeps it from doing so (the selection is
            // empty whenever there is no current item).
            auto *view = static_cast<QAbstractItemView *>(watched);
            if (!view->currentIndex().isValid())
                view->setCurrentIndex(QModelIndex());
            Q_EMIT OnEnter();
        }
        break;
    case QEvent::FocusOut:
        if (!onViewport)
            Q_EMIT OnExit();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
