// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QPushButton;
class QTableWidget;

// The keyboard shortcuts window: the key table in two columns and a "Close"
// button that is both the default and the cancel button.
class THelpForm : public QDialog
{
    Q_OBJECT
public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Lines of (key, meaning), in the order shown: the key table's rows.
    static QList<QPair<QString, QString>> Shortcuts();

    QTableWidget *ScrollBox = nullptr;
    QPushButton *CloseBtn = nullptr;
};
