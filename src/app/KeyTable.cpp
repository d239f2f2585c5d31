// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeyTable.h"

#include "app/BrowserPane.h"
#include "app/Main.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr Qt::KeyboardModifiers none;

// In the order of the shortcuts window. A row without a key text shares the
// line above it; Escape has none, the option that switches it names it.
const TKeyRow keyRows[] = {
    {Qt::Key_Escape, none, TWhen::CloseOnEscape, nullptr, nullptr, &TMainForm::closeWindow},
    {Qt::Key_F1, Qt::ControlModifier, TWhen::BrowserNotFocused, "F1", "This screen", &TMainForm::ShowShortcuts},
    {Qt::Key_F5, Qt::AltModifier, TWhen::RefreshEnabled, "F5", "Refresh", &TBrowserPane::RefreshBtnClick},
    {Qt::Key_F6, none, TWhen::Always, "F6", "Next panel", &TMainForm::focusNextPanel},
    {Qt::Key_F10, none, TWhen::Always, "F10", "Bookmarks menu", &TMainForm::dropDownBookmarks},
    {Qt::ALT | Qt::Key_Left, none, TWhen::BackEnabled, "Alt  - Left Arrow", "Back", &TBrowserPane::BackBtnClick},
    {Qt::ALT | Qt::Key_Right, none, TWhen::ForwardEnabled, "Alt  - Right  Arrow", "Forward",
     &TBrowserPane::ForwardBtnClick},
    {Qt::CTRL | Qt::Key_Q, none, TWhen::Always, "Ctrl - Q", "Activate File browser panel",
     &TMainForm::focusFileListIfShown},
    {Qt::CTRL | Qt::Key_A, none, TWhen::NotInText, "Ctrl - A", "Activate Web browser panel", &TMainForm::focusBrowser},
    {Qt::CTRL | Qt::Key_W, none, TWhen::Always, "Ctrl - W", "File browser on/off", &TMainForm::FilePanelBtnClick},
    {Qt::CTRL | Qt::Key_D, none, TWhen::Always, "Ctrl - D", "Find in files", &TMainForm::ShowFindFiles},
    {Qt::CTRL | Qt::Key_F, none, TWhen::Always, "Ctrl - F", "Find ", &TBrowserPane::ShowFindDialog},
    {Qt::CTRL | Qt::Key_O, none, TWhen::Always, "Ctrl - O", "Options", &TMainForm::OptionsBtnClick},
    {Qt::CTRL | Qt::Key_B, none, TWhen::Always, "Ctrl - B", "Configure bookmarks", &TMainForm::ConfigureBookmarks},
    {Qt::CTRL | Qt::Key_M, none, TWhen::Always, "Ctrl - M", "Bookmark panel on/off", &TMainForm::BmBtnClick},
    {Qt::CTRL | Qt::Key_BracketRight, none, TWhen::Always, "Ctrl - ]", "Increase font", &TBrowserPane::zoomIn},
    {Qt::CTRL | Qt::Key_BracketLeft, none, TWhen::Always, "Ctrl - [", "Decrease font", &TBrowserPane::zoomOut},
    {Qt::CTRL | Qt::Key_C, none, TWhen::NotInText, "Ctrl - C/Ctrl - Ins", "Copy", &TMainForm::copyCommand},
    {Qt::CTRL | Qt::Key_Insert, none, TWhen::NotInText, nullptr, nullptr, &TMainForm::copyCommand},
    {Qt::CTRL | Qt::Key_F1, none, TWhen::BrowserNotFocused, "Ctrl - F1", "Show About box", &TMainForm::ShowAbout},
    {Qt::ALT | Qt::Key_F5, none, TWhen::Always, "Alt  - F5", "Maximize", &TMainForm::toggleMaximized},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, none, TWhen::Always, "Ctrl - Shift - S", "Synchronize panels on/off",
     &TMainForm::SyncBtnClick},
    // The browser habits, after the original rows.
    {Qt::CTRL | Qt::Key_Plus, none, TWhen::Always, "Ctrl - +", "Increase font", &TBrowserPane::zoomIn},
    {Qt::CTRL | Qt::Key_Equal, none, TWhen::Always, nullptr, nullptr, &TBrowserPane::zoomIn}, // plus without Shift
    {Qt::CTRL | Qt::Key_Minus, none, TWhen::Always, "Ctrl - -", "Decrease font", &TBrowserPane::zoomOut},
    {Qt::CTRL | Qt::Key_0, none, TWhen::Always, "Ctrl - 0", "Normal font size", &TBrowserPane::zoomReset},
    {Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, TWhen::Always, "F3", "Find next",
     &TBrowserPane::findNext},
    {Qt::SHIFT | Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier, TWhen::Always, "Shift - F3", "Find previous",
     &TBrowserPane::findPrevious},
    {Qt::CTRL | Qt::Key_L, none, TWhen::Always, "Ctrl - L", "Location of the document", &TMainForm::showLocation},
    {Qt::CTRL | Qt::Key_P, Qt::ShiftModifier, TWhen::Always, "Ctrl - P", "Print", &TBrowserPane::PrintPage},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_P, none, TWhen::Always, "Ctrl - Shift - P", "Save as PDF",
     &TBrowserPane::SaveAsPdf},
};

} // namespace

TKeyTable::TKeyTable(TMainForm *form, QObject *parent) : QObject(parent), m_form(form)
{
    qApp->installEventFilter(this);
}

std::span<const TKeyRow> TKeyTable::rows()
{
    return keyRows;
}

QKeySequence TKeyTable::shortcutOf(const TKeyAct &act)
{
    for (const TKeyRow &row : keyRows)
        if (row.act == act)
            return QKeySequence(row.key);
    return QKeySequence();
}

void TKeyTable::showShortcut(QAction *item, const TKeyAct &act)
{
    item->setShortcut(shortcutOf(act));
    // The item only shows the key: a window-wide shortcut would act beside
    // the table and ignore its conditions.
    item->setShortcutContext(Qt::WidgetShortcut);
}

bool TKeyTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // A key event reaches the filter once per widget it is sent to (a widget's
    // parent may get it again when it is ignored); act on the first delivery only.
    if (!watched->isWidgetType() || QApplication::activeWindow() != m_form)
        return false;
    // An open menu or drop-down list keeps the window active but takes the
    // keys: Escape closes it, arrows walk it.
    if (QApplication::activePopupWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim our keys so that no shortcut of a child (the page) takes them first.
        if (rowFor(key)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched != QApplication::focusWidget() && QApplication::focusWidget())
        return false;
    return AppEventsMessage(key);
}

// The row that acts on the key in the current state.
const TKeyRow *TKeyTable::rowFor(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers held = event->modifiers();
    for (const TKeyRow &row : keyRows) {
        const Qt::KeyboardModifiers needed = row.key.keyboardModifiers();
        if (row.key.key() == event->key() && (held & needed) == needed && !(held & row.without) && holds(row.when))
            return &row;
    }
    return nullptr;
}

bool TKeyTable::holds(TWhen when) const
{
    switch (when) {
    case TWhen::Always: return true;
    case TWhen::CloseOnEscape:
        // A held button is a drag under way (a splitter, the toolbar):
        // Escape ends that, with no change.
        return m_form->Settings().closeOnEscape && QGuiApplication::mouseButtons() == Qt::NoButton
               && !m_form->editingText();
    case TWhen::NotInText: return !m_form->editingText();
    case TWhen::BrowserNotFocused: return !m_form->browserFocused();
    case TWhen::BackEnabled: return m_form->browser()->BackAction()->isEnabled();
    case TWhen::ForwardEnabled: return m_form->browser()->ForwardAction()->isEnabled();
    case TWhen::RefreshEnabled: return m_form->browser()->RefreshAction()->isEnabled();
    }
    return false;
}

bool TKeyTable::AppEventsMessage(const QKeyEvent *event)
{
    const TKeyRow *row = rowFor(event);
    if (!row)
        return false;
    if (auto act = std::get_if<void (TMainForm::*)()>(&row->act))
        (m_form->**act)();
    else
        (m_form->browser()->*std::get<void (TBrowserPane::*)()>(row->act))();
    return true;
}
