// SPDX-License-Identifier: GPL-3.0-or-later
// FindDialog.h: the browser's find-in-page dialog, modeless, so the user can
// keep reading the page between searches. F3 finds the next match, Shift+F3
// the one before.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    bool MatchCase() const;
    void SetMatchCase(bool on);
    bool Backward() const; // direction "Up"
    void SetBackward(bool on);

    // Shows the outcome of the last search: which match of how many, or that
    // there is none.
    void SetResult(int active, int count);
    QString ResultText() const;

public Q_SLOTS:
    void FindNextBtnClick();

Q_SIGNALS:
    void findNext(const QString &text, bool matchCase, bool backward);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *FindEdit;
    QCheckBox *MatchCaseCheck;
    QRadioButton *UpRadio;
    QRadioButton *DownRadio;
    QPushButton *FindNextBtn;
    QPushButton *CancelBtn;
    QLabel *ResultLabel;
};
