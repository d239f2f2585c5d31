// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <memory>

class QSvgRenderer;
class TCustomSpecImagePanel;

// The picture a panel shows: a bitmap (QImage), an icon (QIcon drawn at a
// nominal size) or a metafile (SVG, drawn as vectors). Any change emits
// changed(); a picture that cannot be read leaves the picture empty.
class TPicture : public QObject
{
    Q_OBJECT
public:
    enum TGraphicKind { gkNone, gkBitmap, gkIcon, gkMetafile };
    Q_ENUM(TGraphicKind)

    explicit TPicture(QObject *parent = nullptr);
    ~TPicture() override;

    // Reads a file by its content (SVG by name or content, .ico as an icon,
    // any Qt image format otherwise). On failure the picture is empty and
    // *error says why ("Cannot read <path>: <reason>").
    bool LoadFromFile(const QString &path, QString *error = nullptr);
    void SetImage(const QImage &image);
    void SetPixmap(const QPixmap &pixmap);
    void SetIcon(const QIcon &icon, const QSize &size);
    bool SetSvg(const QByteArray &data);
    void Clear();
    void Assign(const TPicture &other);

    TGraphicKind Kind() const { return m_kind; }
    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    bool Empty() const { return m_kind == gkNone || m_size.isEmpty(); }
    // True for pictures that let the background through (an alpha channel).
    bool Transparent() const;

    const QImage &Image() const { return m_image; }
    const QIcon &Icon() const { return m_icon; }
    QSvgRenderer *Svg() const { return m_svg.get(); }

Q_SIGNALS:
    void changed();

private:
    void reset();
    bool loadSvg(const QByteArray &data);

    TGraphicKind m_kind = gkNone;
    QSize m_size;
    QImage m_image;
    QIcon m_icon;
    QByteArray m_svgData;
    std::unique_ptr<QSvgRenderer> m_svg;
};

// The layout of the panel from sizes and modes alone, so that it can be
// tested without a window. Every product is formed in 64 bits and every
// result is clamped to MaxExtent, so that huge pictures at large scales
// neither overflow nor make sums of extents overflow.
struct TImageLayout
{
    static constexpr int MaxExtent = 0x3FFFFFFF;

    struct Input
    {
        int pictureWidth = 0, pictureHeight = 0;
        int scale = 100;
        bool autoScroll = true, center = false, stretch = false, tile = false, fit = false;
        bool horzVisible = true, vertVisible = true;
        int horzMargin = 0, vertMargin = 0;
        int fullWidth = 0, fullHeight = 0; // client area with no scroll bars
        // Bars on screen now: once shown they stay (disabled when not
        // needed), and the picture is laid out in the area they leave.
        bool horzShown = false, vertShown = false;
        int barExtent = 16; // thickness of a scroll bar
    };

    int scaledWidth = 0, scaledHeight = 0;
    bool horzNeeded = false, vertNeeded = false;
    int availWidth = 0, availHeight = 0;
    QRect dest; // picture rectangle before scrolling
    int horzRange = 0, vertRange = 0;
    int horzMaxPos = 0, vertMaxPos = 0;

    static TImageLayout Compute(const Input &in);
    // (size x 0.01) x scale in 80-bit precision, rounded to nearest even.
    static int ScaledExtent(int size, int scale);
    static QRect DestRect(int w, int h, int availWidth, int availHeight, bool center, bool stretch, bool tile,
                          bool fit);
    static int Clamp(long long value);
};

// One direction's scrolling state of a panel.
class TSpecScrollBar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int Range READ Range WRITE SetRange)
    Q_PROPERTY(int Position READ Position WRITE SetPosition NOTIFY positionChanged)
    Q_PROPERTY(bool Tracking READ Tracking WRITE SetTracking)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    TSpecScrollBar(TCustomSpecImagePanel *owner, Qt::Orientation kind);

    int Margin() const { return m_margin; }
    void SetMargin(int margin); // 0..65535
    int Increment() const { return m_increment; }
    void SetIncrement(int increment); // 1..32767
    int Range() const { return m_range; }
    void SetRange(int range); // only triggers an update
    int Position() const { return m_position; }
    void SetPosition(int position); // clamped to 0..MaxPosition()
    bool Tracking() const { return m_tracking; }
    void SetTracking(bool tracking);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int MaxPosition() const { return m_maxPos; }
    Qt::Orientation Kind() const { return m_kind; }
    void Assign(const TSpecScrollBar &other);

Q_SIGNALS:
    void positionChanged(int position);

private:
    friend class TCustomSpecImagePanel;
    TCustomSpecImagePanel *m_owner;
    Qt::Orientation m_kind;
    int m_margin = 0;
    int m_increment = 8;
    int m_range = 0;
    int m_position = 0;
    int m_maxPos = 0;
    bool m_tracking = false;
    bool m_visible = true;
};

// A scrollable, scalable picture view: scaling by percent, proportional
// fitting, stretching, centring or tiling, with its own scroll bars when the
// scaled picture is larger than the visible area.
class TCustomSpecImagePanel : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Tile READ Tile WRITE SetTile)
    Q_PROPERTY(bool Fit READ Fit WRITE SetFit)
    Q_PROPERTY(int Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    explicit TCustomSpecImagePanel(QWidget *parent = nullptr);
    ~TCustomSpecImagePanel() override;

    TPicture *Picture() const { return m_picture; }
    void SetPicture(const TPicture &picture) { m_picture->Assign(picture); }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Tile() const { return m_tile; }
    void SetTile(bool on);
    bool Fit() const { return m_fit; }
    void SetFit(bool on);
    int Scale() const { return m_scale; }
    void SetScale(int percent);
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    TSpecScrollBar *HorzScrollBar() const { return m_horz; }
    TSpecScrollBar *VertScrollBar() const { return m_vert; }
    void SetHorzScrollBar(const TSpecScrollBar &bar) { m_horz->Assign(bar); }
    void SetVertScrollBar(const TSpecScrollBar &bar) { m_vert->Assign(bar); }

    int ScaledWidth() const;
    int ScaledHeight() const;
    // The layout for the current size, modes and picture.
    TImageLayout Layout() const;
    QRect DestRect() const { return Layout().dest; }

    void UpdateScrollBars();

Q_SIGNALS:
    void OnResize(TCustomSpecImagePanel *sender);

protected:
    virtual void PictureChanged();
    virtual void Paint(QPainter &painter, const QRect &exposed);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TSpecScrollBar;
    void setModeFlag(bool &flag, bool on);
    void adjustSize();
    void resetScrolling();
    void updateBar(TSpecScrollBar *bar, const TImageLayout &layout);
    QScrollBar *windowBar(const TSpecScrollBar *bar) const;
    int fullClientWidth() const;
    int fullClientHeight() const;
    int barExtent() const;
    QImage iconBitmap() const;
    void drawGraphic(QPainter &painter, const QRect &rect, const QRect &clip);
    void drawImagePart(QPainter &painter, const QRect &rect, const QImage &image, const QRect &clip);
    void paintTiles(QPainter &painter, const TImageLayout &layout, const QRect &clip);
    void fillBand(QPainter &painter, const QRect &band);

    TPicture *m_picture;
    TSpecScrollBar *m_horz;
    TSpecScrollBar *m_vert;
    bool m_autoSize = false;
    bool m_center = false;
    bool m_stretch = false;
    bool m_tile = false;
    bool m_fit = false;
    int m_scale = 100;
    bool m_autoScroll = true;
    TBorderStyle m_borderStyle = bsNone;
    QColor m_color;
    bool m_updating = false;
    bool m_drawing = false;
    bool m_destroying = false;
};

// The panel with its properties published; all logic is in the base.
class TSpecImagePanel : public TCustomSpecImagePanel
{
    Q_OBJECT
public:
    using TCustomSpecImagePanel::TCustomSpecImagePanel;
};
