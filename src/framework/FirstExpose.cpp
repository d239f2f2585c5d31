// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FirstExpose.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class TFirstExpose : public QObject
{
public:
    TFirstExpose(QWidget *window, QObject *owner, std::function<void()> act)
        : QObject(owner), m_window(window), m_act(std::move(act))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
            m_window->windowHandle()->installEventFilter(this);
        } else if (m_window->windowHandle() && watched == m_window->windowHandle() && event->type() == QEvent::Expose
                   && m_window->windowHandle()->isExposed()) {
            m_window->windowHandle()->removeEventFilter(this);
            m_window->removeEventFilter(this);
            m_act();
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_act;
};

} // namespace

void WhenFirstExposed(QWidget *window, QObject *owner, const QString &name, std::function<void()> act)
{
    (new TFirstExpose(window, owner, std::move(act)))->setObjectName(name);
}

bool FirstExposeWaiting(const QObject *owner, const QString &name)
{
    // By name: the watcher has no meta-object of its own to be found by.
    return owner->findChild<QObject *>(name, Qt::FindDirectChildrenOnly) != nullptr;
}
