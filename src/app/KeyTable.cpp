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
    {Qt::Key_F1, Qt::ControlModifier, TWhen::BrowserNotFocused, QT_TRANSLATE_NOOP("TKeyTable", "F1"),
     QT_TRANSLATE_NOOP("TKeyTable", "This screen"), &TMainForm::ShowShortcuts},
    {Qt::Key_F5, Qt::AltModifier, TWhen::RefreshEnabled, QT_TRANSLATE_NOOP("TKeyTable", "F5"),
     QT_TRANSLATE_NOOP("TKeyTable", "Refresh"), &TBrowserPane::RefreshBtnClick},
    {Qt::Key_F6, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "F6"),
     QT_TRANSLATE_NOOP("TKeyTable", "Next panel"), &TMainForm::focusNextPanel},
    {Qt::Key_F10, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "F10"),
     QT_TRANSLATE_NOOP("TKeyTable", "Bookmarks menu"), &TMainForm::dropDownBookmarks},
    {Qt::ALT | Qt::Key_Left, none, TWhen::BackEnabled, QT_TRANSLATE_NOOP("TKeyTable", "Alt  - Left Arrow"),
     QT_TRANSLATE_NOOP("TKeyTable", "Back"), &TBrowserPane::BackBtnClick},
    {Qt::ALT | Qt::Key_Right, none, TWhen::ForwardEnabled, QT_TRANSLATE_NOOP("TKeyTable", "Alt  - Right  Arrow"),
     QT_TRANSLATE_NOOP("TKeyTable", "Forward"), &TBrowserPane::ForwardBtnClick},
    {Qt::CTRL | Qt::Key_Q, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - Q"),
     QT_TRANSLATE_NOOP("TKeyTable", "Activate File browser panel"), &TMainForm::focusFileListIfShown},
    {Qt::CTRL | Qt::Key_A, none, TWhen::NotInText, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - A"),
     QT_TRANSLATE_NOOP("TKeyTable", "Activate Web browser panel"), &TMainForm::focusBrowser},
    {Qt::CTRL | Qt::Key_W, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - W"),
     QT_TRANSLATE_NOOP("TKeyTable", "File browser on/off"), &TMainForm::FilePanelBtnClick},
    {Qt::CTRL | Qt::Key_D, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - D"),
     QT_TRANSLATE_NOOP("TKeyTable", "Find in files"), &TMainForm::ShowFindFiles},
    {Qt::CTRL | Qt::Key_F, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - F"),
     QT_TRANSLATE_NOOP("TKeyTable", "Find "), &TBrowserPane::ShowFindDialog},
    {Qt::CTRL | Qt::Key_O, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - O"),
     QT_TRANSLATE_NOOP("TKeyTable", "Options"), &TMainForm::OptionsBtnClick},
    {Qt::CTRL | Qt::Key_B, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - B"),
     QT_TRANSLATE_NOOP("TKeyTable", "Configure bookmarks"), &TMainForm::ConfigureBookmarks},
    {Qt::CTRL | Qt::Key_M, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - M"),
     QT_TRANSLATE_NOOP("TKeyTable", "Bookmark panel on/off"), &TMainForm::BmBtnClick},
    {Qt::CTRL | Qt::Key_BracketRight, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - ]"),
     QT_TRANSLATE_NOOP("TKeyTable", "Increase font"), &TBrowserPane::zoomIn},
    {Qt::CTRL | Qt::Key_BracketLeft, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - ["),
     QT_TRANSLATE_NOOP("TKeyTable", "Decrease font"), &TBrowserPane::zoomOut},
    {Qt::CTRL | Qt::Key_C, none, TWhen::NotInText, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - C/Ctrl - Ins"),
     QT_TRANSLATE_NOOP("TKeyTable", "Copy"), &TMainForm::copyCommand},
    {Qt::CTRL | Qt::Key_Insert, none, TWhen::NotInText, nullptr, nullptr, &TMainForm::copyCommand},
    {Qt::CTRL | Qt::Key_F1, none, TWhen::BrowserNotFocused, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - F1"),
     QT_TRANSLATE_NOOP("TKeyTable", "Show About box"), &TMainForm::ShowAbout},
    {Qt::ALT | Qt::Key_F5, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Alt  - F5"),
     QT_TRANSLATE_NOOP("TKeyTable", "Maximize"), &TMainForm::toggleMaximized},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - Shift - S"),
     QT_TRANSLATE_NOOP("TKeyTable", "Synchronize panels on/off"), &TMainForm::SyncBtnClick},
    // The browser habits, after the original rows.
    {Qt::CTRL | Qt::Key_Plus, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - +"),
     QT_TRANSLATE_NOOP("TKeyTable", "Increase font"), &TBrowserPane::zoomIn},
    {Qt::CTRL | Qt::Key_Equal, none, TWhen::Always, nullptr, nullptr, &TBrowserPane::zoomIn}, // plus without Shift
    {Qt::CTRL | Qt::Key_Minus, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - -"),
     QT_TRANSLATE_NOOP("TKeyTable", "Decrease font"), &TBrowserPane::zoomOut},
    {Qt::CTRL | Qt::Key_0, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - 0"),
     QT_TRANSLATE_NOOP("TKeyTable", "Normal font size"), &TBrowserPane::zoomReset},
    {Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, TWhen::Always,
     QT_TRANSLATE_NOOP("TKeyTable", "F3"), QT_TRANSLATE_NOOP("TKeyTable", "Find next"), &TBrowserPane::findNext},
    {Qt::SHIFT | Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier, TWhen::Always,
     QT_TRANSLATE_NOOP("TKeyTable", "Shift - F3"), QT_TRANSLATE_NOOP("TKeyTable", "Find previous"),
     &TBrowserPane::findPrevious},
    {Qt::CTRL | Qt::Key_L, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - L"),
     QT_TRANSLATE_NOOP("TKeyTable", "Location of the document"), &TMainForm::showLocation},
    {Qt::CTRL | Qt::Key_P, Qt::ShiftModifier, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - P"),
     QT_TRANSLATE_NOOP("TKeyTable", "Print"), &TBrowserPane::PrintPage},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_P, none, TWhen::Always, QT_TRANSLATE_NOOP("TKeyTable", "Ctrl - Shift - P"),
     QT_TRANSLATE_NOOP("TKeyTable", "Save as PDF"), &TBrowserPane::SaveAsPdf},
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
