// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QObject>

#include <span>
#include <variant>

class QAction;
class QKeyEvent;
class TBrowserPane;
class TMainForm;

// When a row of the key table acts; otherwise its key passes on.
enum class TWhen {
    Always,
    CloseOnEscape, // "CloseOnEscape" on, no drag under way, not in a text field
    NotInText,     // the focus is not in a text field: its editing keys stay its own
    BrowserNotFocused,
    BackEnabled,
    ForwardEnabled,
    RefreshEnabled,
};

// What a key does: a command of the main window or of its browser pane.
using TKeyAct = std::variant<void (TMainForm::*)(), void (TBrowserPane::*)()>;

// One window-wide key: the filter, the menus' shortcut texts and the keyboard
// shortcuts window all read these rows.
struct TKeyRow
{
    QKeyCombination key;           // the key, and the modifiers it needs held (others may be too)
    Qt::KeyboardModifiers without; // modifiers that must not be held
    TWhen when;
    const char *keyText; // key column of the shortcuts window; null: no line of its own
    const char *help;    // meaning column
    TKeyAct act;
};

// The window-wide key table: an application event filter that sees every key
// press before the focused widget (the web view would take Ctrl+C, Ctrl+A and
// Insert first), acting only while the main window is the active window and
// no popup (a menu, a drop-down list) has the keyboard.
class TKeyTable : public QObject
{
    Q_OBJECT
public:
    explicit TKeyTable(TMainForm *form, QObject *parent = nullptr);

    static std::span<const TKeyRow> rows();
    // The key of the first row that does act, for a menu item's shortcut text.
    static QKeySequence shortcutOf(const TKeyAct &act);
    // Shows the row's key beside a menu item; the table, not the item, acts on it.
    static void showShortcut(QAction *item, const TKeyAct &act);

    // Returns true when the key was handled and must not be dispatched further.
    bool AppEventsMessage(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const TKeyRow *rowFor(const QKeyEvent *event) const;
    bool holds(TWhen when) const;
    TMainForm *m_form;
};
