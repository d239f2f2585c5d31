// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list view over an owner-data model: report, list, icon and small-icon
// views share one model and one selection model, so switching the view keeps
// the items and the selection. It reports one item-index change per change of
// the current item, remembers whether the last press was the right button, and
// opens its popup menu on the right button's release.

#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

class QStackedLayout;
class TCustomQuickListView;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };
enum TIconArrangement { iaTop, iaLeft };
enum TListArrangement { arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault, arSnapToGrid };
enum TListBorderStyle { bsNone, bsSingle };

class TqIconOptions : public QObject
{
    Q_OBJECT
public:
    // Throws std::invalid_argument("TqIconOptions - Invalid owner") without an owner.
    explicit TqIconOptions(TCustomQuickListView *owner);

    TIconArrangement Arrangement() const { return m_arrangement; }
    bool AutoArrange() const { return m_autoArrange; }
    bool WrapText() const { return m_wrapText; }
    void SetArrangement(TIconArrangement value);
    void SetAutoArrange(bool value);
    void SetWrapText(bool value);

private:
    TCustomQuickListView *m_owner;
    TIconArrangement m_arrangement = iaTop;
    bool m_autoArrange = false;
    bool m_wrapText = true;
};

// Lets the list refuse a change of the current item or selection (OnChanging).
class TQuickSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    TQuickSelectionModel(QAbstractItemModel *model, TCustomQuickListView *owner);
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

private:
    bool allowed(int row);
    TCustomQuickListView *m_owner;
};

class TCustomQuickListView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int ViewStyle READ ViewStyle WRITE SetViewStyle)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)
    Q_PROPERTY(bool ColumnClick READ ColumnClick WRITE SetColumnClick)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool RightButtonDown READ RightButtonDown)
    Q_PROPERTY(int ItemIndex READ ItemIndex)

public:
    explicit TCustomQuickListView(QWidget *parent = nullptr);
    ~TCustomQuickListView() override;

    TViewStyle ViewStyleValue() const { return m_viewStyle; }
    int ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(int style);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    bool ShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    bool ColumnClick() const { return m_columnClick; }
    void SetColumnClick(bool value);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int value);
    TqIconOptions *IconOptions() const { return m_iconOptions; }
    // The menu shown on a right-button release; not owned.
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    // Cleared on every button release; a handler of OnMouseUp may set it false
    // to keep the popup menu closed for this release.
    bool PopupEnabled() const { return m_popupEnabled; }
    void SetPopupEnabled(bool on) { m_popupEnabled = on; }

    // Items can be dragged out of every view (never moved within it).
    void SetDragOut(bool on);
    bool DragOut() const { return m_dragOut; }

    bool RightButtonDown() const { return m_rightButtonDown; }
    int DragItemIndex() const { return m_dragItemIndex; }
    // The first selected item in display order, or -1.
    int ItemIndex() const;
    int ItemCount() const;
    // Selects and focuses the item (an item-index change is reported).
    void SelectItem(int index);
    void EnsureVisible(int index, bool partial);
    void Arrange(int code);
    bool IsEditing() const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    QAbstractItemView *CurrentView() const;
    // The widest caption in list and small-icon views, in pixels of the
    // view's font; their items all take its width (0: each item's own).
    int ListTextWidth() const { return m_listTextWidth; }
    void SetListTextWidth(int width);
    QTreeView *ReportView() const { return m_report; }
    QListView *IconView() const { return m_icons; }

Q_SIGNALS:
    void OnChanging(int item, int change, bool *allowChange);
    void OnChange(int item, int change);
    void OnItemIndexChange(int newItemIndex);
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnEnter();
    void OnExit();

protected:
    // The derived class's owner-data model; the list does not own it.
    void SetItemModel(QAbstractItemModel *model);
    QAbstractItemModel *ItemModel() const { return m_model; }
    // Forget the remembered item index (after all items were deleted).
    void ResetItemIndex() { m_rememberedIndex = -1; }
    // Set the remembered index without reporting (the item moved by a sort).
    void SetRememberedIndex(int index) { m_rememberedIndex = index; }
    // While on, a current item that the model moves (its row removed, say)
    // is remembered but not reported: a rescan is no choice of the user's.
    void SetQuietIndexChanges(bool on) { m_quietIndexChanges = on; }

    // After the view style has changed (the other view is now shown).
    virtual void ViewStyleChanged() {}
    virtual bool CanChange(int item, TItemChange kind);
    virtual void Change(int item, TItemChange kind);
    virtual void HeaderClick(int column);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TqIconOptions;
    friend class TQuickSelectionModel;
    void applyViewStyle();
    void applyIconOptions();
    void currentRowChanged(const QModelIndex &current);
    void showPopup(const QPoint &globalPos);

    QStackedLayout *m_stack = nullptr;
    QTreeView *m_report = nullptr;
    QListView *m_icons = nullptr;
    QAbstractItemModel *m_model = nullptr;
    TQuickSelectionModel *m_selection = nullptr;
    TqIconOptions *m_iconOptions = nullptr;
    QPointer<QMenu> m_popupMenu;

    TViewStyle m_viewStyle = vsIcon;
    bool m_readOnly = false;
    bool m_multiSelect = false;
    bool m_hideSelection = true;
    bool m_showColumnHeaders = true;
    bool m_columnClick = true;
    int m_borderStyle = bsSingle;

    int m_rememberedIndex = -1;
    bool m_rightButtonDown = false;
    bool m_rightPressed = false; // a right press waits for its release
    bool m_leftPressed = false;
    bool m_popupEnabled = true;
    int m_dragItemIndex = -1;
    bool m_dragOut = false;
    bool m_quietIndexChanges = false;
    int m_listTextWidth = 0;
};
