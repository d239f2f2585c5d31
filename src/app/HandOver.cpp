// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandOver.h"

#include "app/Main.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

THandOver::THandOver(TMainForm *mainForm, QObject *parent) : QObject(parent), m_mainForm(mainForm)
{
    m_activeForm = mainForm;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &THandOver::focusWindowChanged);
}

QWidget *THandOver::ActiveForm() const
{
    // Closed or hidden: the focus went back to the main window, or, with no
    // window manager, to no window at all.
    if (!m_activeForm || !m_activeForm->isVisible())
        return m_mainForm;
    return m_activeForm;
}

void THandOver::Deliver(const QStringList &lines, const QByteArray &activationToken)
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (m_pending.size() < MaxPending)
            m_pending.append({lines, activationToken});
        // Seen when it goes even if the focus does not move (another program in front).
        if (!m_watchedDialogs.contains(modal)) {
            m_watchedDialogs.append(modal);
            modal->installEventFilter(this);
        }
        return;
    }
    deliverPending();
    if (ActiveForm() == m_mainForm)
        m_mainForm->HandleDdeCommand(lines, activationToken);
}

void THandOver::focusWindowChanged(QWindow *window)
{
    if (window) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                m_activeForm = m_mainForm->IsPartOfMainWindow(widget) ? m_mainForm : widget;
    }
    if (!m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &THandOver::deliverPending, Qt::QueuedConnection);
}

bool THandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &THandOver::deliverPending, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void THandOver::deliverPending()
{
    if (m_pending.isEmpty() || QApplication::activeModalWidget())
        return;
    for (const QPointer<QWidget> &dialog : std::as_const(m_watchedDialogs))
        if (dialog)
            dialog->removeEventFilter(this);
    m_watchedDialogs.clear();
    const QList<TRequest> pending = std::exchange(m_pending, {});
    // As for a request that comes now: another window of the program in
    // front (the Find Files window) keeps it from the main window.
    if (ActiveForm() != m_mainForm)
        return;
    for (const TRequest &request : pending)
        m_mainForm->HandleDdeCommand(request.lines, request.activationToken);
}
