// SPDX-License-Identifier: GPL-3.0-or-later
// LocationBar.h: the location field (Ctrl+L) above the page: the shown
// document's path, selected so it can be copied; a typed path or "file:"
// address is opened by the main window. Escape puts it away.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class TLocationBar : public QWidget
{
    Q_OBJECT
public:
    explicit TLocationBar(QWidget *parent = nullptr);

    // Shows the field with the address, all of it selected, and gives it the focus.
    void Open(const QString &address);
    void Close();
    // While the field is open, it shows the document now shown, unless the
    // user has typed into it.
    void Follow(const QString &address);
    QString Text() const;
    QLineEdit *Edit() const { return LocationEdit; }

Q_SIGNALS:
    // Enter in the field, with its text.
    void openRequested(const QString &text);
    // The field was put away (Escape, or the focus went elsewhere in the window).
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *LocationLabel;
    QLineEdit *LocationEdit;
};
