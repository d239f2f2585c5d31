// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Icons.h"

#include <QDir>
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
