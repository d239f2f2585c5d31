// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "framework/AlignLayout.h"

#include <QColor>
#include <QWidget>

// The framework's panel (caption, alignment, bevels, border, children placed
// by a TAlignLayout inside the bevels) with chosen bevel colours, optional
// background erasing, and a resize that repaints only the border bands that
// change instead of the whole panel.
class TnfPanel : public QWidget
{
    Q_OBJECT
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE setBevelInner)
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(bool FullRepaint READ FullRepaint WRITE setFullRepaint)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool NoCopyBitsWhenPosChanging READ NoCopyBitsWhenPosChanging WRITE setNoCopyBitsWhenPosChanging)
    Q_PROPERTY(bool EraseBackground READ EraseBackground WRITE setEraseBackground)
    Q_PROPERTY(QColor HighlightBevelInnerColor READ HighlightBevelInnerColor WRITE setHighlightBevelInnerColor)
    Q_PROPERTY(QColor ShadowBevelInnerColor READ ShadowBevelInnerColor WRITE setShadowBevelInnerColor)
    Q_PROPERTY(QColor HighlightBevelOuterColor READ HighlightBevelOuterColor WRITE setHighlightBevelOuterColor)
    Q_PROPERTY(QColor ShadowBevelOuterColor READ ShadowBevelOuterColor WRITE setShadowBevelOuterColor)

    // The framework's panel defaults: raised outer bevel, no inner bevel,
    // bevel width 1, no border, centred caption, full repaint on.
    explicit TnfPanel(QWidget *parent = nullptr);

    // The layout that places the panel's children inside its bevels.
    TAlignLayout *alignLayout() const { return m_layout; }

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void setBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    bool FullRepaint() const { return m_fullRepaint; }
    void setFullRepaint(bool on) { m_fullRepaint = on; }
    QColor Color() const;
    void setColor(const QColor &color);

    // Qt's backing store repaints what a move exposes and never copies stale
    // window content, so this flag is kept for the form's sake and needs no action.
    bool NoCopyBitsWhenPosChanging() const { return m_noCopyBits; }
    void setNoCopyBitsWhenPosChanging(bool on) { m_noCopyBits = on; }
    bool EraseBackground() const { return m_eraseBackground; }
    void setEraseBackground(bool on);
    QColor HighlightBevelInnerColor() const { return m_highlightInner; }
    void setHighlightBevelInnerColor(const QColor &color);
    QColor ShadowBevelInnerColor() const { return m_shadowInner; }
    void setShadowBevelInnerColor(const QColor &color);
    QColor HighlightBevelOuterColor() const { return m_highlightOuter; }
    void setHighlightBevelOuterColor(const QColor &color);
    QColor ShadowBevelOuterColor() const { return m_shadowOuter; }
    void setShadowBevelOuterColor(const QColor &color);

    // Width of the bands (border and bevels) along the panel's edges.
    int BandWidth() const;
    // What a size change from `oldSize` to `newSize` repaints besides the area
    // it newly uncovers: everything with FullRepaint or a caption, otherwise the
    // right band when the width changes and the bottom band when the height
    // changes, at the new size and at the old one.
    QRegion ResizeRepaintRegion(const QSize &oldSize, const QSize &newSize) const;

    // A three-dimensional frame of width n; `rect` comes back shrunk by n.
    static void Frame3D(QPainter &painter, QRect &rect, const QColor &top, const QColor &bottom, int n);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMargins();
    void colorChanged(QColor &slot, const QColor &color, TBevelCut cut);

    TAlignLayout *m_layout = nullptr;
    QString m_caption;
    TAlignment m_alignment = taCenter;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    bool m_fullRepaint = true;
    bool m_noCopyBits = false;
    bool m_eraseBackground = true;
    QColor m_highlightInner, m_shadowInner, m_highlightOuter, m_shadowOuter;
};
