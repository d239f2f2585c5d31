// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LocationBar.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TLocationBar::TLocationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LocationBar"));
    setAutoFillBackground(true); // the viewer pane behind it is grey
    setBackgroundRole(QPalette::Window);
    LocationLabel = new QLabel(tr("&Location:"), this);
    LocationEdit = new QLineEdit(this);
    LocationEdit->setObjectName(QStringLiteral("LocationEdit"));
    LocationEdit->setAccessibleName(tr("Location"));
    LocationEdit->setClearButtonEnabled(true);
    LocationLabel->setBuddy(LocationEdit);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(LocationLabel);
    layout->addWidget(LocationEdit, 1);
    LocationEdit->installEventFilter(this);
    connect(LocationEdit, &QLineEdit::returnPressed, this, [this] { Q_EMIT openRequested(LocationEdit->text()); });
    resize(sizeHint());
    hide();
}

void TLocationBar::Open(const QString &address)
{
    LocationEdit->setText(address);
    show();
    LocationEdit->setFocus(Qt::ShortcutFocusReason);
    LocationEdit->selectAll();
}

void TLocationBar::Follow(const QString &address)
{
    if (isHidden() || LocationEdit->isModified() || LocationEdit->text() == address)
        return;
    const bool allSelected = LocationEdit->selectedText() == LocationEdit->text();
    LocationEdit->setText(address);
    if (allSelected)
        LocationEdit->selectAll();
}

void TLocationBar::Close()
{
    if (isHidden())
        return;
    hide();
    Q_EMIT closed();
}

QString TLocationBar::Text() const
{
    return LocationEdit->text();
}

bool TLocationBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LocationEdit) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        // Away when the user moves on in the window; a menu of the field or
        // another window in front keeps it.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                Close();
        }
    }
    return QWidget::eventFilter(watched, event);
}
