// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Help.h"

#include "app/KeyTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(tr("Keyboard shortcuts"));

    const auto rows = Shortcuts();
    // A read-only table reads as two columns of text and lets screen readers
    // and the arrow keys walk the rows.
    ScrollBox = new QTableWidget(int(rows.size()), 2, this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setAccessibleName(tr("Keyboard shortcuts"));
    ScrollBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScrollBox->setSelectionBehavior(QAbstractItemView::SelectRows);
    ScrollBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ScrollBox->setShowGrid(false);
    ScrollBox->setWordWrap(false);
    ScrollBox->horizontalHeader()->hide();
    ScrollBox->verticalHeader()->hide();
    ScrollBox->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ScrollBox->horizontalHeader()->setStretchLastSection(true);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < rows.size(); ++i) {
        ScrollBox->setItem(i, 0, new QTableWidgetItem(rows.at(i).first));
        ScrollBox->setItem(i, 1, new QTableWidgetItem(rows.at(i).second));
    }
    ScrollBox->resizeRowsToContents();
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    ScrollBox->setTabKeyNavigation(false); // Tab leaves the table for the button; arrows walk the rows

    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAccessibleName(tr("Close"));
    CloseBtn->setDefault(true);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept); // Escape rejects: same end

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox);
    layout->addWidget(CloseBtn, 0, Qt::AlignHCenter);
    setTabOrder(ScrollBox, CloseBtn);
    CloseBtn->setFocus();

    // 311 pixels hold the table at the old 8-point type; the desktop's font
    // needs more room, and no meaning may be cut off.
    ScrollBox->resizeColumnsToContents();
    const int tableWidth = ScrollBox->horizontalHeader()->length() + 2 * ScrollBox->frameWidth()
                           + ScrollBox->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    setFixedSize(qMax(311, tableWidth + margins.left() + margins.right()), 323);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

QList<QPair<QString, QString>> THelpForm::Shortcuts()
{
    QList<QPair<QString, QString>> lines;
    for (const TKeyRow &row : TKeyTable::rows())
        if (row.keyText)
            // The table holds the English texts; the window shows them in the user's language.
            lines.append({QCoreApplication::translate("TKeyTable", row.keyText),
                          QCoreApplication::translate("TKeyTable", row.help)});
    return lines;
}
