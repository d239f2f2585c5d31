// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WindowPlacement.h"

#include "framework/IniFile.h"
#include "framework/PlacementValues.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

// The platform flag a minimised window carries when it will come back maximised.
constexpr int RestoreToMaximized = 2;

int screenDpi(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

} // namespace

void Save(const QWidget *window, TIniFile &ini, const QString &section)
{
    const Qt::WindowStates state = window->windowState();
    const bool minimized =
        state.testFlag(Qt::WindowMinimized) || QGuiApplication::applicationState() == Qt::ApplicationHidden;
    int showCmd = swNormal;
    if (minimized)
        showCmd = swMinimized;
    else if (state.testFlag(Qt::WindowMaximized))
        showCmd = swMaximized;
    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = window->geometry();

    TWindowPlacement place;
    place.flags = minimized && state.testFlag(Qt::WindowMaximized) ? RestoreToMaximized : 0;
    place.showCmd = showCmd;
    place.pixelsPerInch = screenDpi(window);
    // Qt keeps no minimised or maximised positions of its own: the platform's "none".
    place.minX = place.minY = place.maxX = place.maxY = -1;
    place.left = normal.left();
    place.top = normal.top();
    place.right = normal.left() + normal.width();
    place.bottom = normal.top() + normal.height();
    place.visible = window->isVisible();
    place.save(ini, section);
}

QRect ClampToScreens(const QRect &rect)
{
    const QScreen *best = nullptr;
    long long bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry() & rect;
        const long long area = overlap.isValid() ? 1LL * overlap.width() * overlap.height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return rect;
    const QRect area = best->availableGeometry();
    QRect r(rect.topLeft(), QSize(std::min(rect.width(), area.width()), std::min(rect.height(), area.height())));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

bool Restore(QWidget *window, const TIniFile &ini, const QString &section)
{
    TWindowPlacement place;
    place.load(ini, section);
    if (!place.appliesTo(screenDpi(window)))
        return false;
    // A hand-edited rectangle may lie beyond what QRect can move or measure
    // without overflowing; no screen is a million pixels away, so the corners
    // are brought into that range first and the screen clamp does the rest.
    static constexpr int reach = 1 << 20;
    auto near = [](int v) { return std::clamp(v, -reach, reach); };
    const QRect normal(QPoint(near(place.left), near(place.top)),
                       QPoint(near(place.right) - 1, near(place.bottom) - 1));

    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->setGeometry(ClampToScreens(normal));
    switch (place.state()) {
    case TWindowPlacement::wsMaximized: window->setWindowState(window->windowState() | Qt::WindowMaximized); break;
    case TWindowPlacement::wsMinimized: window->setWindowState(window->windowState() | Qt::WindowMinimized); break;
    case TWindowPlacement::wsNormal: break;
    }
    return true;
}

} // namespace WindowPlacement
