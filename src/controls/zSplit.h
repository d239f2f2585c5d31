// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "framework/AlignLayout.h"

#include <QPointer>
#include <QWidget>

// A thin bar between two aligned panes of a container. Dragging it with the
// left button shows a bar that follows the mouse within the limits; releasing
// resizes the pane on the splitter's aligned side; Escape cancels. Add it to
// the container's TAlignLayout with the same align as Align().
class TzSplitter : public QWidget
{
    Q_OBJECT
public:
    enum TSplitterBoundLinesValues { blTop = 0x1, blBottom = 0x2, blLeft = 0x4, blRight = 0x8 };
    Q_DECLARE_FLAGS(TSplitterBoundLines, TSplitterBoundLinesValues)
    Q_FLAG(TSplitterBoundLines)
    enum TBoundLinesStyle { lsLowered, lsRaised };
    Q_ENUM(TBoundLinesStyle)

    Q_PROPERTY(int Align READ alignValue WRITE setAlignValue)
    Q_PROPERTY(TSplitterBoundLines BoundLines READ BoundLines WRITE setBoundLines)
    Q_PROPERTY(TBoundLinesStyle BoundLinesStyle READ BoundLinesStyle WRITE setBoundLinesStyle)
    Q_PROPERTY(int TopLeftLimit READ TopLeftLimit WRITE setTopLeftLimit)
    Q_PROPERTY(int BottomRightLimit READ BottomRightLimit WRITE setBottomRightLimit)

    // alLeft, 3 pixels wide, horizontal-split cursor, both limits 20, lowered lines.
    explicit TzSplitter(QWidget *parent = nullptr);
    ~TzSplitter() override;

    // The align value the container's layout holds for the splitter (the
    // stored one while it is in no TAlignLayout). Setting it updates the layout.
    TAlign Align() const;
    void setAlign(TAlign align);

    TSplitterBoundLines BoundLines() const { return m_boundLines; }
    void setBoundLines(TSplitterBoundLines lines);
    TBoundLinesStyle BoundLinesStyle() const { return m_boundLinesStyle; }
    void setBoundLinesStyle(TBoundLinesStyle style);

    // Smallest size of the top or left pane, and of the bottom or right pane;
    // values below 1 become 1.
    int TopLeftLimit() const { return m_topLeftLimit; }
    void setTopLeftLimit(int limit);
    int BottomRightLimit() const { return m_bottomRightLimit; }
    void setBottomRightLimit(int limit);

    // The sibling a drag would resize now (null for alNone and alClient).
    QWidget *FindResizedControl() const;
    bool Dragging() const { return m_control != nullptr; }

Q_SIGNALS:
    // A drag ended: released (size applied) or cancelled with Escape.
    void moved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int alignValue() const { return Align(); }
    void setAlignValue(int align) { setAlign(TAlign(align)); }
    bool vertical() const; // alTop/alBottom: the bar moves up and down
    int controlExtent() const;
    int computeMaxSize() const;
    void calcSplitSize(const QPoint &pos);
    void moveBar();
    void stopSizing();

    TAlign m_align = alLeft;
    TSplitterBoundLines m_boundLines;
    TBoundLinesStyle m_boundLinesStyle = lsLowered;
    int m_topLeftLimit = 20;
    int m_bottomRightLimit = 20;

    // Drag state
    QPointer<QWidget> m_control;
    QPoint m_downPos;
    int m_split = 0;
    int m_minSize = 20;
    int m_maxSize = 0;
    int m_newSize = 0;
    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_keyTarget; // focused control that gets Escape during the drag
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TzSplitter::TSplitterBoundLines)
