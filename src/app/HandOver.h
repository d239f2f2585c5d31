// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWindow;
class QWidget;
class TMainForm;

// Where a request of the channel goes: to the main window while it is the
// program's active form, the window of the program that had the focus last
// (it stays so while other programs are in front). A request that comes while
// a modal dialog is up (a question, a page's alert, the Save dialog) waits
// until the dialog is gone, so the file the user opened is not lost; it then
// goes to the main window if that is the active form again.
class THandOver : public QObject
{
    Q_OBJECT
public:
    explicit THandOver(TMainForm *mainForm, QObject *parent = nullptr);

    // Called with the lines of each request, before it is acknowledged;
    // activationToken lets the window come forward where the platform asks one.
    void Deliver(const QStringList &lines, const QByteArray &activationToken = QByteArray());
    // The active form: a window that closed hands it back to the main window,
    // also where no window manager gives the focus on.
    QWidget *ActiveForm() const;
    int PendingCount() const { return int(m_pending.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusWindowChanged(QWindow *window);
    void deliverPending();

    static constexpr int MaxPending = 16;
    TMainForm *m_mainForm;
    QPointer<QWidget> m_activeForm;
    struct TRequest
    {
        QStringList lines;
        QByteArray activationToken;
    };
    QList<TRequest> m_pending;
    QList<QPointer<QWidget>> m_watchedDialogs;
};
