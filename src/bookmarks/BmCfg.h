// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Configure bookmarks": reorder and delete on a copy of the list, handed
// back only on OK.

#include <QDialog>
#include <QIcon>
#include <QList>

class QPushButton;
class TRecentStrings;
class TzBmpListBox;

class TBmCfgForm : public QDialog
{
    Q_OBJECT

public:
    TBmCfgForm(const QStringList &bookmarks, const QList<int> &imageIndices, const QList<QIcon> &images,
               QWidget *parent = nullptr);

    // Runs the dialog on list; true when OK replaced the list's contents.
    static bool EditBookmarks(TRecentStrings &list, const QList<QIcon> &images, QWidget *parent = nullptr);

    QStringList Items() const;

    TzBmpListBox *BmListBox;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QPushButton *DeleteBtn;

    void UpBtnClick();
    void DownBtnClick();
    void DeleteBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
