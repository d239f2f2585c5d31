// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Icons.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QStandardPaths>

static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        // Without a desktop session Qt may know no theme and no theme folder;
        // the Adwaita theme is what the program is installed with.
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataDirs = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &dir : dataDirs)
            if (!paths.contains(dir))
                paths.append(dir);
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("hicolor"));
        const QString fallbackTheme = QIcon::fallbackThemeName();
        if (fallbackTheme.isEmpty() || fallbackTheme == QLatin1String("hicolor")) {
            const QString adwaita = QStandardPaths::locate(
                QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita"), QStandardPaths::LocateDirectory);
            if (!adwaita.isEmpty())
                QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    Q_UNUSED(done);
}

QIcon PagelensResourceIcon(const QString &fallback)
{
    initIconResources();
    const QString path =
        fallback.startsWith(QLatin1Char(':')) ? fallback : QStringLiteral(":/pagelens/icons/%1.svg").arg(fallback);
    return QIcon(path);
}

QIcon PagelensIcon(const QString &themeName, const QString &fallback)
{
    initIconResources();
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return PagelensResourceIcon(fallback);
}

namespace {

// Draws the wrapped icon as it is, except in the disabled mode: its normal
// pixmap in grey at reduced opacity.
class TDisabledLookEngine : public QIconEngine
{
public:
    explicit TDisabledLookEngine(const QIcon &icon) : m_icon(icon) {}

    QIconEngine *clone() const override { return new TDisabledLookEngine(m_icon); }
    QString key() const override { return QStringLiteral("TDisabledLookEngine"); }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.availableSizes(mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }
    bool isNull() override { return m_icon.isNull(); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (mode != QIcon::Disabled)
            return m_icon.pixmap(size, scale, mode, state);
        return faded(m_icon.pixmap(size, scale, QIcon::Normal, state));
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = scaledPixmap(rect.size(), mode, state, scale);
        QSize drawn = pm.deviceIndependentSize().toSize().boundedTo(rect.size());
        QRect target(QPoint(0, 0), drawn);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, pm);
    }

private:
    static QPixmap faded(const QPixmap &source)
    {
        if (source.isNull())
            return source;
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qRound(qAlpha(line[x]) * DisabledIconOpacity));
            }
        }
        QPixmap result = QPixmap::fromImage(image);
        result.setDevicePixelRatio(source.devicePixelRatio());
        return result;
    }

    QIcon m_icon;
};

} // namespace

QIcon WithClearDisabledMode(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    return QIcon(new TDisabledLookEngine(icon));
}
