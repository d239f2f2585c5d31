// SPDX-License-Identifier: GPL-3.0-or-later
// PageSource.h: "View page source": the shown document's file as text, in a
// window of its own, read-only.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TPageSourceWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 SizeLimit = qint64(32) * 1024 * 1024;

    // Opens a window on the file; false (and *error) when it cannot be read.
    static bool Show(QWidget *parent, const QString &path, QString *error);

    QString Text() const;

private:
    TPageSourceWindow(QWidget *parent, const QString &path, const QString &text);
    QPlainTextEdit *SourceEdit;
};
