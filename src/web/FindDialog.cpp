// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);

    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    findLabel->setBuddy(FindEdit);

    MatchCaseCheck = new QCheckBox(tr("Match &case"), this);
    MatchCaseCheck->setObjectName(QStringLiteral("MatchCaseCheck"));

    auto *direction = new QGroupBox(tr("Direction"), this);
    UpRadio = new QRadioButton(tr("&Up"), direction);
    UpRadio->setObjectName(QStringLiteral("UpRadio"));
    DownRadio = new QRadioButton(tr("&Down"), direction);
    DownRadio->setObjectName(QStringLiteral("DownRadio"));
    DownRadio->setChecked(true);
    // The direction is one Tab stop, on the checked button; the arrow keys
    // move within it (Qt moves the stop to the button that takes the focus).
    for (QRadioButton *radio : {UpRadio, DownRadio})
        connect(radio, &QRadioButton::toggled, this,
                [radio](bool on) { radio->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    UpRadio->setFocusPolicy(Qt::ClickFocus);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(UpRadio);
    dirLayout->addWidget(DownRadio);

    FindNextBtn = new QPushButton(tr("&Find Next"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    FindNextBtn->setDefault(true);
    FindNextBtn->setEnabled(false);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1, 1, 2);
    grid->addWidget(FindNextBtn, 0, 3);
    grid->addWidget(MatchCaseCheck, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    grid->addWidget(CancelBtn, 1, 3, Qt::AlignTop);
    grid->addWidget(ResultLabel, 2, 0, 1, 4);
    // A fixed border, as find dialogs have: the window manager offers no
    // maximising, and a longer result widens the dialog to fit it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        FindNextBtn->setEnabled(!text.isEmpty());
        ResultLabel->clear();
    });
    connect(FindNextBtn, &QPushButton::clicked, this, &TFindDialog::FindNextBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

QString TFindDialog::Text() const
{
    return FindEdit->text();
}
void TFindDialog::SetText(const QString &text)
{
    FindEdit->setText(text);
}
bool TFindDialog::MatchCase() const
{
    return MatchCaseCheck->isChecked();
}
void TFindDialog::SetMatchCase(bool on)
{
    MatchCaseCheck->setChecked(on);
}
bool TFindDialog::Backward() const
{
    return UpRadio->isChecked();
}

void TFindDialog::SetBackward(bool on)
{
    (on ? UpRadio : DownRadio)->setChecked(true);
}

void TFindDialog::SetResult(int active, int count)
{
    if (count <= 0)
        ResultLabel->setText(tr("Cannot find \"%1\"").arg(FindEdit->text()));
    else if (count == 1)
        ResultLabel->setText(tr("1 match"));
    else
        ResultLabel->setText(tr("Match %1 of %2").arg(QLocale().toString(active), QLocale().toString(count)));
}

QString TFindDialog::ResultText() const
{
    return ResultLabel->text();
}

void TFindDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && !FindEdit->text().isEmpty()) {
        const bool up = event->modifiers() & Qt::ShiftModifier;
        Q_EMIT findNext(FindEdit->text(), MatchCaseCheck->isChecked(), up);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFindDialog::FindNextBtnClick()
{
    if (FindEdit->text().isEmpty())
        return;
    Q_EMIT findNext(FindEdit->text(), MatchCaseCheck->isChecked(), UpRadio->isChecked());
}
