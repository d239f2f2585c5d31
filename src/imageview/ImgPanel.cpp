// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageview/ImgPanel.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QSvgRenderer>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

static_assert(LDBL_MANT_DIG == 64, "scaled sizes are defined in 80-bit extended precision");

// ---------------------------------------------------------------- TPicture

TPicture::TPicture(QObject *parent) : QObject(parent)
{}

TPicture::~TPicture() = default;

void TPicture::reset()
{
    m_kind = gkNone;
    m_size = QSize();
    m_image = QImage();
    m_icon = QIcon();
    m_svgData.clear();
    m_svg.reset();
}

static bool looksLikeSvg(const QString &path, const QByteArray &data)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz"))
        return true;
    const QByteArray head = data.left(512).trimmed();
    return head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg"));
}

namespace {

// Qt refuses to decode more than 128 MB of pixels, and a camera's 8000 x 6000
// photo needs 192 MB at 32 bits a pixel. The limit still guards against a
// file that claims absurd dimensions; a limit the user set is kept.
constexpr int PictureAllocationLimitMB = 1024;

void allowCameraSizedPictures()
{
    if (qEnvironmentVariableIsSet("QT_IMAGEIO_MAXALLOC"))
        return;
    const int limit = QImageReader::allocationLimit();
    if (limit != 0 && limit < PictureAllocationLimitMB)
        QImageReader::setAllocationLimit(PictureAllocationLimitMB);
}

} // namespace

bool TPicture::LoadFromFile(const QString &path, QString *error)
{
    auto fail = [&](const QString &reason) {
        Clear();
        if (error)
            *error = QCoreApplication::translate("TPicture", "Cannot read %1: %2").arg(path, reason);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return fail(QCoreApplication::translate("TPicture", "The file is empty"));

    if (looksLikeSvg(path, data)) {
        if (!loadSvg(data))
            return fail(QCoreApplication::translate("TPicture", "Not a valid SVG picture"));
        Q_EMIT changed();
        return true;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    allowCameraSizedPictures();
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // a photo's EXIF orientation, as the camera held it
    if (QFileInfo(path).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0) {
        // Every size an icon file holds goes into the QIcon; the largest one
        // is the picture's nominal size.
        QIcon icon;
        QSize largest;
        while (reader.canRead()) {
            const QImage frame = reader.read();
            if (frame.isNull())
                break;
            icon.addPixmap(QPixmap::fromImage(frame));
            if (frame.width() * frame.height() > largest.width() * largest.height())
                largest = frame.size();
            if (!reader.jumpToNextImage())
                break;
        }
        if (largest.isEmpty())
            return fail(reader.errorString());
        SetIcon(icon, largest);
        return true;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    SetImage(image);
    return true;
}

void TPicture::SetImage(const QImage &image)
{
    reset();
    if (!image.isNull()) {
        m_kind = gkBitmap;
        m_image = image;
        m_size = image.size();
    }
    Q_EMIT changed();
}

void TPicture::SetPixmap(const QPixmap &pixmap)
{
    SetImage(pixmap.toImage());
}

void TPicture::SetIcon(const QIcon &icon, const QSize &size)
{
    reset();
    if (!icon.isNull() && !size.isEmpty()) {
        m_kind = gkIcon;
        m_icon = icon;
        m_size = size;
    }
    Q_EMIT changed();
}

bool TPicture::SetSvg(const QByteArray &data)
{
    const bool ok = loadSvg(data);
    Q_EMIT changed();
    return ok;
}

bool TPicture::loadSvg(const QByteArray &data)
{
    reset();
    auto renderer = std::make_unique<QSvgRenderer>(data);
    const bool ok = renderer->isValid() && !renderer->defaultSize().isEmpty();
    if (ok) {
        m_kind = gkMetafile;
        m_svgData = data;
        m_size = renderer->defaultSize();
        m_svg = std::move(renderer);
    }
    return ok;
}

void TPicture::Clear()
{
    reset();
    Q_EMIT changed();
}

void TPicture::Assign(const TPicture &other)
{
    if (&other == this)
        return;
    switch (other.m_kind) {
    case gkNone: Clear(); break;
    case gkBitmap: SetImage(other.m_image); break;
    case gkIcon: SetIcon(other.m_icon, other.m_size); break;
    case gkMetafile: SetSvg(other.m_svgData); break;
    }
}

bool TPicture::Transparent() const
{
    return m_kind == gkBitmap ? m_image.hasAlphaChannel() : m_kind != gkNone;
}

// ------------------------------------------------------------ TImageLayout

int TImageLayout::Clamp(long long value)
{
    return int(std::clamp<long long>(value, -MaxExtent, MaxExtent));
}

int TImageLayout::ScaledExtent(int size, int scale)
{
    const long double hundredth = 0.01L; // the nearest 80-bit value, just below 1/100
    const long double product = (static_cast<long double>(size) * hundredth) * scale;
    const long double rounded = std::nearbyint(product);
    if (rounded >= MaxExtent)
        return MaxExtent;
    if (rounded <= -MaxExtent)
        return -MaxExtent;
    return int(rounded);
}

QRect TImageLayout::DestRect(int w0, int h0, int availWidth, int availHeight, bool center, bool stretch, bool tile,
                             bool fit)
{
    const long long W = availWidth, H = availHeight;
    if (tile || (stretch && !fit))
        return QRect(0, 0, std::max(0, availWidth), std::max(0, availHeight));
    long long w = w0, h = h0;
    if (w > 0 && h > 0) {
        if (stretch && fit) { // proportional zoom, enlarging too
            if (W > w) {
                h = h * W / w;
                w = W;
            }
            if (h < H) {
                w = w * H / h;
                h = H;
            }
        }
        if (fit) { // proportional shrink only
            if (W < w) {
                h = h * W / w;
                w = W;
            }
            if (h > H) {
                w = w * H / h;
                h = H;
            }
            if (w == 0)
                w = 1;
            if (h == 0)
                h = 1;
        }
    }
    long long x = 0, y = 0;
    if (center) {
        x = std::max(0LL, (W - w) / 2);
        y = std::max(0LL, (H - h) / 2);
    }
    return QRect(Clamp(x), Clamp(y), Clamp(w), Clamp(h));
}

TImageLayout TImageLayout::Compute(const Input &in)
{
    TImageLayout l;
    l.scaledWidth = ScaledExtent(in.pictureWidth, in.scale);
    l.scaledHeight = ScaledExtent(in.pictureHeight, in.scale);
    // Fit, Stretch and Tile take the area the shown bars leave, never the
    // strip under them.
    l.availWidth = in.fullWidth - (in.vertShown ? in.barExtent : 0);
    l.availHeight = in.fullHeight - (in.horzShown ? in.barExtent : 0);
    if (in.autoScroll && !in.stretch && !in.fit && !in.tile) {
        if (l.availWidth < l.scaledWidth && in.horzVisible) {
            l.horzNeeded = true;
            if (!in.horzShown)
                l.availHeight -= in.barExtent;
        }
        if (l.availHeight < l.scaledHeight && in.vertVisible) {
            l.vertNeeded = true;
            if (!in.vertShown)
                l.availWidth -= in.barExtent;
            if (!l.horzNeeded && l.availWidth < l.scaledWidth && in.horzVisible) {
                l.horzNeeded = true;
                if (!in.horzShown)
                    l.availHeight -= in.barExtent;
            }
        }
    }
    l.dest =
        DestRect(l.scaledWidth, l.scaledHeight, l.availWidth, l.availHeight, in.center, in.stretch, in.tile, in.fit);
    auto range = [](bool needed, int extent, int margin) {
        return Clamp(std::max(0LL, (needed ? (long long)extent : 0LL) + margin));
    };
    l.horzRange = range(l.horzNeeded, l.scaledWidth, in.horzMargin);
    l.vertRange = range(l.vertNeeded, l.scaledHeight, in.vertMargin);
    l.horzMaxPos = in.horzVisible ? std::max(0, l.horzRange - l.availWidth) : 0;
    l.vertMaxPos = in.vertVisible ? std::max(0, l.vertRange - l.availHeight) : 0;
    return l;
}

// ---------------------------------------------------------- TSpecScrollBar

TSpecScrollBar::TSpecScrollBar(TCustomSpecImagePanel *owner, Qt::Orientation kind)
    : QObject(owner), m_owner(owner), m_kind(kind)
{}

void TSpecScrollBar::SetMargin(int margin)
{
    margin = std::clamp(margin, 0, 65535);
    if (margin != m_margin) {
        m_margin = margin;
        m_owner->UpdateScrollBars();
    }
}

void TSpecScrollBar::SetIncrement(int increment)
{
    increment = std::clamp(increment, 1, 32767);
    if (increment != m_increment) {
        m_increment = increment;
        m_owner->UpdateScrollBars();
    }
}

void TSpecScrollBar::SetRange(int)
{
    // The range follows from the picture and the area; setting it only
    // asks for the recalculation.
    m_owner->UpdateScrollBars();
}

void TSpecScrollBar::SetPosition(int position)
{
    position = std::clamp(position, 0, m_maxPos);
    if (position != m_position) {
        m_position = position;
        m_owner->viewport()->update();
        Q_EMIT positionChanged(position);
    }
    QScrollBar *bar = m_owner->windowBar(this);
    if (bar->value() != m_position) {
        const QSignalBlocker block(bar);
        bar->setValue(m_position);
    }
}

void TSpecScrollBar::SetTracking(bool tracking)
{
    m_tracking = tracking;
    m_owner->windowBar(this)->setTracking(tracking);
}

void TSpecScrollBar::SetVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        m_owner->UpdateScrollBars();
    }
}

void TSpecScrollBar::Assign(const TSpecScrollBar &other)
{
    if (&other == this)
        return;
    SetVisible(other.m_visible);
    SetRange(other.m_range);
    SetPosition(other.m_position);
    SetIncrement(other.m_increment);
}

// ---------------------------------------------------- TCustomSpecImagePanel

TCustomSpecImagePanel::TCustomSpecImagePanel(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_picture(new TPicture(this)),
      m_horz(new TSpecScrollBar(this, Qt::Horizontal)),
      m_vert(new TSpecScrollBar(this, Qt::Vertical))
{
    resize(185, 100);
    m_color = palette().color(QPalette::Button);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All painting happens in Paint, which covers every pixel: no erasing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setTracking(false);
    verticalScrollBar()->setTracking(false);
    // Scroll bars report full 32-bit positions, so dragging reaches every
    // position of a tall picture.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_horz, &TSpecScrollBar::SetPosition);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_vert, &TSpecScrollBar::SetPosition);
    connect(m_picture, &TPicture::changed, this, &TCustomSpecImagePanel::PictureChanged);
}

TCustomSpecImagePanel::~TCustomSpecImagePanel()
{
    m_destroying = true;
    disconnect(m_picture, nullptr, this, nullptr);
}

QScrollBar *TCustomSpecImagePanel::windowBar(const TSpecScrollBar *bar) const
{
    return bar->Kind() == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void TCustomSpecImagePanel::setModeFlag(bool &flag, bool on)
{
    if (flag != on) {
        flag = on;
        PictureChanged();
    }
}

void TCustomSpecImagePanel::SetAutoSize(bool on)
{
    m_autoSize = on;
    PictureChanged();
}

void TCustomSpecImagePanel::SetCenter(bool on)
{
    setModeFlag(m_center, on);
}
void TCustomSpecImagePanel::SetStretch(bool on)
{
    setModeFlag(m_stretch, on);
}
void TCustomSpecImagePanel::SetTile(bool on)
{
    setModeFlag(m_tile, on);
}
void TCustomSpecImagePanel::SetFit(bool on)
{
    setModeFlag(m_fit, on);
}

void TCustomSpecImagePanel::SetScale(int percent)
{
    if (percent != m_scale) {
        m_scale = percent;
        PictureChanged();
    }
}

void TCustomSpecImagePanel::SetAutoScroll(bool on)
{
    if (on != m_autoScroll) {
        m_autoScroll = on;
        UpdateScrollBars();
    }
}

void TCustomSpecImagePanel::SetBorderStyle(TBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    setFrameStyle(style == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    adjustSize();
    UpdateScrollBars();
}

void TCustomSpecImagePanel::SetColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        viewport()->update();
    }
}

int TCustomSpecImagePanel::ScaledWidth() const
{
    return TImageLayout::ScaledExtent(m_picture->Width(), m_scale);
}

int TCustomSpecImagePanel::ScaledHeight() const
{
    return TImageLayout::ScaledExtent(m_picture->Height(), m_scale);
}

int TCustomSpecImagePanel::barExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// The client area as it would be without the panel's own scroll bars.
int TCustomSpecImagePanel::fullClientWidth() const
{
    return viewport()->width() + (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? barExtent() : 0);
}

int TCustomSpecImagePanel::fullClientHeight() const
{
    return viewport()->height() + (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? barExtent() : 0);
}

TImageLayout TCustomSpecImagePanel::Layout() const
{
    TImageLayout::Input in;
    in.pictureWidth = m_picture->Width();
    in.pictureHeight = m_picture->Height();
    in.scale = m_scale;
    in.autoScroll = m_autoScroll;
    in.center = m_center;
    in.stretch = m_stretch;
    in.tile = m_tile;
    in.fit = m_fit;
    in.horzVisible = m_horz->Visible();
    in.vertVisible = m_vert->Visible();
    in.horzMargin = m_horz->Margin();
    in.vertMargin = m_vert->Margin();
    in.fullWidth = fullClientWidth();
    in.fullHeight = fullClientHeight();
    in.horzShown = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    in.vertShown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    in.barExtent = barExtent();
    return TImageLayout::Compute(in);
}

void TCustomSpecImagePanel::updateBar(TSpecScrollBar *bar, const TImageLayout &layout)
{
    const bool horz = bar->Kind() == Qt::Horizontal;
    bar->m_range = horz ? layout.horzRange : layout.vertRange;
    bar->m_maxPos = horz ? layout.horzMaxPos : layout.vertMaxPos;
    const int page = std::max(0, horz ? layout.availWidth : layout.availHeight);
    QScrollBar *qbar = windowBar(bar);
    {
        const QSignalBlocker block(qbar);
        qbar->setRange(0, bar->m_maxPos);
        qbar->setPageStep(std::max(1, page));
        qbar->setSingleStep(bar->Increment());
        qbar->setEnabled(bar->m_maxPos > 0);
    }
    // A bar once shown is disabled rather than hidden when it is no longer
    // needed, so the area does not jump back and forth.
    if (bar->m_maxPos > 0) {
        if (horz)
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        else
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    bar->SetPosition(bar->m_position);
}

void TCustomSpecImagePanel::UpdateScrollBars()
{
    if (m_updating)
        return;
    m_updating = true;
    const TImageLayout layout = Layout();
    updateBar(m_horz, layout);
    updateBar(m_vert, layout);
    m_updating = false;
}

void TCustomSpecImagePanel::resetScrolling()
{
    viewport()->setUpdatesEnabled(false);
    m_horz->m_position = 0;
    m_vert->m_position = 0;
    UpdateScrollBars();
    viewport()->setUpdatesEnabled(true);
}

void TCustomSpecImagePanel::adjustSize()
{
    if (!m_autoSize || m_picture->Empty())
        return;
    const int b = 2 * frameWidth();
    resize(std::max(0, ScaledWidth()) + b, std::max(0, ScaledHeight()) + b);
}

void TCustomSpecImagePanel::PictureChanged()
{
    if (m_destroying)
        return;
    adjustSize();
    resetScrolling();
    if (m_drawing)
        viewport()->repaint();
    else
        viewport()->update();
}

bool TCustomSpecImagePanel::event(QEvent *event)
{
    const bool result = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        Q_EMIT OnResize(this);
    return result;
}

void TCustomSpecImagePanel::resizeEvent(QResizeEvent *)
{
    adjustSize();
    viewport()->update();
    if (m_horz->Visible() || m_vert->Visible())
        UpdateScrollBars();
}

void TCustomSpecImagePanel::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        UpdateScrollBars();
}

void TCustomSpecImagePanel::scrollContentsBy(int, int)
{
    // Positions reach the panel through TSpecScrollBar, which repaints.
}

void TCustomSpecImagePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const bool wasDrawing = m_drawing;
    m_drawing = true;
    Paint(painter, event->rect());
    m_drawing = wasDrawing;
}

void TCustomSpecImagePanel::fillBand(QPainter &painter, const QRect &band)
{
    if (band.width() > 0 && band.height() > 0)
        painter.fillRect(band, m_color);
}

QImage TCustomSpecImagePanel::iconBitmap() const
{
    QImage bitmap(m_picture->Width(), m_picture->Height(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) {
        bitmap = QImage(20, 20, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(m_color);
        return bitmap;
    }
    bitmap.fill(m_color);
    QPainter p(&bitmap);
    m_picture->Icon().paint(&p, bitmap.rect());
    return bitmap;
}

// Draws only the part of `image` that falls into `clip`, so the cost of a
// paint follows the visible area, never the size of the picture.
void TCustomSpecImagePanel::drawImagePart(QPainter &painter, const QRect &rect, const QImage &image, const QRect &clip)
{
    const QRect visible = rect.intersected(clip);
    if (visible.isEmpty() || image.isNull())
        return;
    if (image.hasAlphaChannel())
        painter.fillRect(visible, m_color);
    const double sx = double(image.width()) / rect.width();
    const double sy = double(image.height()) / rect.height();
    const QRectF source((visible.x() - double(rect.x())) * sx, (visible.y() - double(rect.y())) * sy,
                        visible.width() * sx, visible.height() * sy);
    painter.drawImage(QRectF(visible), image, source);
}

void TCustomSpecImagePanel::drawGraphic(QPainter &painter, const QRect &rect, const QRect &clip)
{
    switch (m_picture->Kind()) {
    case TPicture::gkNone: break;
    case TPicture::gkBitmap: drawImagePart(painter, rect, m_picture->Image(), clip); break;
    case TPicture::gkIcon: drawImagePart(painter, rect, iconBitmap(), clip); break;
    case TPicture::gkMetafile: {
        const QRect visible = rect.intersected(clip);
        if (visible.isEmpty())
            break;
        painter.fillRect(visible, m_color);
        painter.save();
        painter.setClipRect(visible);
        m_picture->Svg()->render(&painter, QRectF(rect));
        painter.restore();
        break;
    }
    }
}

void TCustomSpecImagePanel::paintTiles(QPainter &painter, const TImageLayout &layout, const QRect &clip)
{
    const QRect client = viewport()->rect();
    const int sw = layout.scaledWidth, sh = layout.scaledHeight;
    if (sw <= client.width() && sh <= client.height()) {
        // Small tiles: scale one tile and let the painter repeat it, rather
        // than one draw per tile (a 1-pixel tile would mean millions).
        QImage tile(sw, sh, QImage::Format_ARGB32_Premultiplied);
        tile.fill(m_color);
        {
            QPainter tp(&tile);
            tp.setRenderHint(QPainter::SmoothPixmapTransform);
            drawGraphic(tp, tile.rect(), tile.rect());
        }
        painter.save();
        painter.setClipRect(clip);
        painter.drawTiledPixmap(client, QPixmap::fromImage(tile));
        painter.restore();
        return;
    }
    for (int y = 0; y < client.height(); y += sh)
        for (int x = 0; x < client.width(); x += sw)
            drawGraphic(painter, QRect(x, y, sw, sh), clip);
}

void TCustomSpecImagePanel::Paint(QPainter &painter, const QRect &exposed)
{
    const QRect client = viewport()->rect();
    const QRect clip = exposed.intersected(client);
    const TImageLayout layout = Layout();
    if (layout.scaledWidth < 1 || layout.scaledHeight < 1 || m_picture->Empty()) {
        painter.fillRect(client, m_color);
        return;
    }
    // A picture larger than the area in both directions is copied pixel for
    // pixel; otherwise scaling is smooth.
    const bool visiblePart = m_picture->Kind() == TPicture::gkBitmap && !m_fit && !m_stretch
                             && layout.scaledWidth > client.width() && layout.scaledHeight > client.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !visiblePart);

    if (m_tile) {
        paintTiles(painter, layout, clip);
        return;
    }
    const QRect r = layout.dest.translated(-m_horz->Position(), -m_vert->Position());
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    if (m_center) {
        fillBand(painter, QRect(0, 0, client.width(), r.y()));
        fillBand(painter, QRect(0, r.y(), r.x(), r.height()));
    }
    drawGraphic(painter, r, clip);
    fillBand(painter, QRect(right, r.y(), client.width() - right, r.height()));
    fillBand(painter, QRect(0, bottom, client.width(), client.height() - bottom));
}
