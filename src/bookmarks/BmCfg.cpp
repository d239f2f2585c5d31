// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/BmCfg.h"

#include "bookmarks/BmpListBox.h"
#include "bookmarks/BookmarkCommands.h"
#include "bookmarks/MRUList.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TBmCfgForm::TBmCfgForm(const QStringList &bookmarks, const QList<int> &imageIndices, const QList<QIcon> &images,
                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BmCfgForm"));
    setWindowTitle(tr("Configure bookmarks"));
    setModal(true);

    BmListBox = new TzBmpListBox(this);
    BmListBox->setObjectName(QStringLiteral("BmListBox"));
    BmListBox->setAccessibleName(tr("Bookmarks"));
    BmListBox->SetBitmapWidth(16);
    BmListBox->SetOffset(4);
    BmListBox->SetImages(images);
    BmListBox->setFixedSize(281, 165);

    auto button = [this](const char *name, const QString &caption, const QString &accessible) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        b->setAutoDefault(false);
        return b;
    };
    OKBtn = button("OKBtn", tr("OK"), tr("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", tr("Cancel"), tr("Cancel"));
    UpBtn = button("UpBtn", tr("&Up"), tr("Move bookmark up"));
    DownBtn = button("DownBtn", tr("&Down"), tr("Move bookmark down"));
    DeleteBtn = button("DeleteBtn", tr("Delete"), tr("Delete bookmark"));
    UpBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    DownBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    DeleteBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *column = new QVBoxLayout;
    column->addWidget(OKBtn);
    column->addWidget(CancelBtn);
    column->addWidget(rule);
    column->addWidget(UpBtn);
    column->addWidget(DownBtn);
    column->addWidget(DeleteBtn);
    column->addStretch();
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(BmListBox);
    main->addLayout(column);
    main->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border

    setTabOrder(BmListBox, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, UpBtn);
    setTabOrder(UpBtn, DownBtn);
    setTabOrder(DownBtn, DeleteBtn);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(UpBtn, &QPushButton::clicked, this, &TBmCfgForm::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TBmCfgForm::DownBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TBmCfgForm::DeleteBtnClick);
    BmListBox->installEventFilter(this); // the Delete key deletes, as in every list

    BmListBox->setUpdatesEnabled(false);
    for (int i = 0; i < bookmarks.size(); ++i)
        BmListBox->AddItem(bookmarks[i], imageIndices.value(i, TBookmarkCommands::imMissing));
    BmListBox->setUpdatesEnabled(true);
    if (BmListBox->count() > 0)
        BmListBox->setCurrentRow(0);
}

QStringList TBmCfgForm::Items() const
{
    return BmListBox->Texts();
}

void TBmCfgForm::UpBtnClick()
{
    const int i = BmListBox->currentRow();
    if (i <= 0)
        return;
    QListWidgetItem *item = BmListBox->takeItem(i);
    BmListBox->insertItem(i - 1, item);
    BmListBox->setCurrentRow(i - 1);
}

void TBmCfgForm::DownBtnClick()
{
    const int i = BmListBox->currentRow();
    if (i < 0 || i >= BmListBox->count() - 1)
        return;
    QListWidgetItem *item = BmListBox->takeItem(i);
    BmListBox->insertItem(i + 1, item);
    BmListBox->setCurrentRow(i + 1);
}

void TBmCfgForm::DeleteBtnClick()
{
    const int i = BmListBox->currentRow();
    if (i < 0)
        return;
    delete BmListBox->takeItem(i);
    if (BmListBox->count() == 0) {
        BmListBox->setCurrentRow(-1);
        return;
    }
    BmListBox->setCurrentRow(std::min(i, BmListBox->count() - 1));
}

bool TBmCfgForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BmListBox && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            DeleteBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TBmCfgForm::EditBookmarks(TRecentStrings &list, const QList<QIcon> &images, QWidget *parent)
{
    const QStringList texts = list.Texts();
    TBmCfgForm form(texts, TBookmarkCommands::ImageIndices(texts), images, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    list.Assign(form.Items());
    return true;
}
