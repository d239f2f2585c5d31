#include "app/KeyTable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyTable::TKeyTable(TKeyTableHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    qApp->installEventFilter(this);
}

bool TKeyTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // A key event reaches the filter once per widget it is sent to (a widget's
    // parent may get it again when it is ignored); act on the first delivery only.
    if (!watched->isWidgetType() || QApplication::activeWindow() != m_host->hostWindow())
        return false;
    // An open menu or drop-down list keeps the window active but takes the
    // keys: Escape closes it, arrows walk it.
    if (QApplication::activePopupWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim our keys so that no shortcut of a child (the page) takes them first.
        if (handles(key)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched != QApplication::focusWidget() && QApplication::focusWidget())
        return false;
    return AppEventsMessage(key);
}

// The keys that AppEventsMessage acts on in the current state.
bool TKeyTable::handles(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        // A held button is a drag under way (a splitter, the toolbar):
        // Escape ends that, with no change.
        return m_host->closeOnEscape() && QGuiApplication::mouseButtons() == Qt::NoButton
               && !m_host->editingText();
    case Qt::Key_Left:
        return alt && m_host->backEnabled();
    case Qt::Key_Right:
        return alt && m_host->forwardEnabled();
    case Qt::Key_C: case Qt::Key_Insert: case Qt::Key_A:
        return ctrl && !m_host->editingText();
    case Qt::Key_B: case Qt::Key_D:
    case Qt::Key_F: case Qt::Key_M: case Qt::Key_O: case Qt::Key_Q: case Qt::Key_W:
    case Qt::Key_BracketLeft: case Qt::Key_BracketRight:
    case Qt::Key_Plus: case Qt::Key_Equal: case Qt::Key_Minus: case Qt::Key_0: case Qt::Key_L:
        return ctrl;
    case Qt::Key_F3:
        return !ctrl && !alt;
    case Qt::Key_S:
        return ctrl && shift;
    case Qt::Key_F1:
        return !m_host->browserFocused();
    case Qt::Key_F5:
        return alt || m_host->refreshEnabled();
    case Qt::Key_F6: case Qt::Key_F10:
        return true;
    default:
        return false;
    }
}

bool TKeyTable::AppEventsMessage(const QKeyEvent *event)
{
    if (!handles(event))
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QWidget *window = m_host->hostWindow();
    switch (event->key()) {
    case Qt::Key_Escape: window->close(); break;
    case Qt::Key_Left: m_host->goBack(); break;
    case Qt::Key_Right: m_host->goForward(); break;
    case Qt::Key_C: case Qt::Key_Insert: m_host->CopySelection(); break;
    case Qt::Key_A: m_host->focusBrowser(); break;
    case Qt::Key_B: m_host->ConfigureBookmarks(); break;
    case Qt::Key_D: m_host->ShowFindFiles(); break;
    case Qt::Key_F: m_host->ShowFindDialog(); break;
    case Qt::Key_M: m_host->toggleBookmarkPanel(); break;
    case Qt::Key_O: m_host->showOptions(0); break;
    case Qt::Key_Q: m_host->focusFileListIfShown(); break;
    case Qt::Key_S: m_host->toggleSync(); break;
    case Qt::Key_W: m_host->toggleFilePanel(); break;
    case Qt::Key_F1:
        if (ctrl)
            m_host->ShowAbout();
        else
            m_host->ShowShortcuts();
        break;
    case Qt::Key_F5:
        if (alt)
            window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
        else
            m_host->refreshDocument();
        break;
    case Qt::Key_F6: {
        QWidget *focus = QApplication::focusWidget();
        QWidget *next = focus ? focus->nextInFocusChain() : window;
        // Tab stops only, and only within this window; a control that hands
        // its focus to a child (the file list to its view) is that child.
        while (next && next != focus
               && (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy() || !next->isVisible()
                   || !next->isEnabled() || next->window() != window))
            next = next->nextInFocusChain();
        // The page takes a Tab into it as a start from the top (its first
        // link): moving the panel focus keeps the reading position.
        if (next)
            next->setFocus(m_host->isBrowser(next) ? Qt::OtherFocusReason : Qt::TabFocusReason);
        break;
    }
    case Qt::Key_F10: m_host->dropDownBookmarks(); break;
    case Qt::Key_BracketLeft:
        if (m_host->GetZoom() > 0)
            m_host->SetZoom(m_host->GetZoom() - 1);
        break;
    case Qt::Key_BracketRight:
    case Qt::Key_Plus: case Qt::Key_Equal:   // Ctrl+= is Ctrl+plus without Shift
        if (m_host->GetZoom() < 4)
            m_host->SetZoom(m_host->GetZoom() + 1);
        break;
    case Qt::Key_Minus:
        if (m_host->GetZoom() > 0)
            m_host->SetZoom(m_host->GetZoom() - 1);
        break;
    case Qt::Key_0: m_host->SetZoom(2); break;   // 100 %
    case Qt::Key_F3: m_host->FindAgain(shift); break;
    case Qt::Key_L: m_host->ShowLocation(); break;
    default: return false;
    }
    return true;
}
