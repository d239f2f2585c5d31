#include "app/KeyTable.h"

#include <QApplication>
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
        return m_host->closeOnEscape();
    case Qt::Key_Left:
        return alt && m_host->backEnabled();
    case Qt::Key_Right:
        return alt && m_host->forwardEnabled();
    case Qt::Key_C: case Qt::Key_Insert: case Qt::Key_A: case Qt::Key_B: case Qt::Key_D:
    case Qt::Key_F: case Qt::Key_M: case Qt::Key_O: case Qt::Key_Q: case Qt::Key_W:
    case Qt::Key_BracketLeft: case Qt::Key_BracketRight:
        return ctrl;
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
        // Tab stops only, and only within this window.
        while (next && next != focus
               && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible()
                   || !next->isEnabled() || next->window() != window))
            next = next->nextInFocusChain();
        if (next)
            next->setFocus(Qt::TabFocusReason);
        break;
    }
    case Qt::Key_F10: m_host->dropDownBookmarks(); break;
    case Qt::Key_BracketLeft:
        if (m_host->GetZoom() > 0)
            m_host->SetZoom(m_host->GetZoom() - 1);
        break;
    case Qt::Key_BracketRight:
        if (m_host->GetZoom() < 4)
            m_host->SetZoom(m_host->GetZoom() + 1);
        break;
    default: return false;
    }
    return true;
}
