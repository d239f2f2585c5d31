// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

// Alignment of a child inside its container, as the component framework has it.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Places its widgets by their align value, the way the component framework
// aligns controls: first the top-aligned children (in the order they were
// added), then bottom, left, right, and last the client ones. Each aligned
// child takes its edge from what is left of the contents rectangle and keeps
// its extent (height for top/bottom, width for left/right); a client child
// fills the rest. alNone children keep the geometry they are given. Hidden
// children take no room.
class TAlignLayout : public QLayout
{
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget *parent = nullptr);
    ~TAlignLayout() override;

    // Adds `widget` with an alignment; `extent` < 0 takes the widget's current
    // height (top/bottom) or width (left/right).
    void addWidget(QWidget *widget, TAlign align, int extent = -1);
    using QLayout::addWidget; // plain addWidget adds as alNone

    TAlign align(const QWidget *widget) const;
    void setAlign(QWidget *widget, TAlign align);
    // Height of a top/bottom child, width of a left/right child.
    int extent(const QWidget *widget) const;
    void setExtent(QWidget *widget, int extent);
    bool contains(const QWidget *widget) const { return indexOfWidget(widget) >= 0; }
    // The widgets in placing order within each alignment (the order they were added).
    QList<QWidget *> widgets() const;

    // The layout a widget's parent places it with, or null.
    static TAlignLayout *of(const QWidget *child);

    // Where each widget goes inside `rect`, in list order; for tests and for
    // the splitter, which needs the same arithmetic.
    struct Entry
    {
        TAlign align = alNone;
        int extent = 0;
        bool visible = true;
        QRect current; // used for alNone
    };
    static QList<QRect> Arrange(const QRect &rect, const QList<Entry> &entries);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect &rect) override;

private:
    struct Item
    {
        QLayoutItem *item = nullptr;
        TAlign align = alNone;
        int extent = 0;
    };
    int indexOfWidget(const QWidget *widget) const;
    QList<Item> m_items;
};
