// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PopupKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class TPopupKeyGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // The shortcut check comes first, once per receiver: the first one
            // that meets an open list notes it and the key.
            QWidget *popup = QApplication::activePopupWidget();
            if (popup && !m_armed) {
                m_armed = true;
                m_popup = popup;
                m_key = static_cast<QKeyEvent *>(event)->key();
                // The press follows in the same delivery; nothing outlives it.
                QTimer::singleShot(0, this, [this] { m_armed = false; });
            }
        } else if (event->type() == QEvent::KeyPress && m_armed) {
            // The first delivery of the press decides, for this key only.
            m_armed = false;
            const bool closedByIt = m_popup.isNull() || !m_popup->isVisible();
            if (closedByIt && static_cast<QKeyEvent *>(event)->key() == m_key)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_armed = false;
    QPointer<QWidget> m_popup;
    int m_key = 0;
};

} // namespace

void GuardPopupKeys()
{
    static QPointer<TPopupKeyGuard> guard;
    if (!guard)
        guard = new TPopupKeyGuard(qApp);
    qApp->installEventFilter(guard); // again: to the front
}
