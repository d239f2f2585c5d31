// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

class TSearchResultsModel;

// A hit as one row: the path elided in its middle, so the file name stays in
// sight, and under it the text around the first match with the match in bold.
class TSearchHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The path as a row of `width` pixels shows it: shortened in the middle,
    // so the start folder and the file name stay.
    static QString shownPath(const QString &path, const QFontMetrics &fm, int width);
};

// The result list of the Find Files window over its own model. Enter on the
// focused row asks to open it, instead of reaching the window's default button.
class TSearchResultList : public QListView
{
    Q_OBJECT
public:
    explicit TSearchResultList(QWidget *parent = nullptr);

    TSearchResultsModel *results() const { return m_model; }
    int count() const;
    QString path(int row) const;
    int currentRow() const { return currentIndex().row(); }
    void setCurrentRow(int row);
    // The current row when it is also selected, or -1: what "Go to" acts on.
    int pickedRow() const;

Q_SIGNALS:
    void openRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TSearchResultsModel *m_model;
};
