// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WindowPlacement.h"

#include "framework/FirstExpose.h"
#include "framework/IniFile.h"
#include "framework/PlacementValues.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Once the window manager has framed the window, its frame is known: the
// title bar must be on the screen, not only the window's inside.
const QString frameClamp = QStringLiteral("pagelens-frame-clamp");

void clampWithFrame(QWidget *window)
{
    const QMargins frame = window->windowHandle()->frameMargins();
    if (!frame.isNull() && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect inside = ClampToScreens(window->geometry(), frame);
        if (inside != window->geometry())
            window->setGeometry(inside);
    }
}

} // namespace

bool PositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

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

    if (!PositionsKnown()) {
        // The compositor said nowhere where the window is (Qt reports 0,0):
        // the next session on X11 finds it where it last knew it.
        TWindowPlacement before;
        before.load(ini, section);
        if (before.hasNormPos) {
            normal.moveTopLeft(QPoint(before.left, before.top));
        } else if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            normal.moveCenter(screen->availableGeometry().center());
        }
    }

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

QRect ClampToScreens(const QRect &rect, const QMargins &frame)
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
    // The inside may use the area less the frame.
    const QRect area = best->availableGeometry().marginsRemoved(frame);
    QRect r(rect.topLeft(), QSize(std::max(1, std::min(rect.width(), area.width())),
                                  std::max(1, std::min(rect.height(), area.height()))));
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
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    window->setGeometry(ClampToScreens(normal, frame));
    if (PositionsKnown() && !FirstExposeWaiting(window, frameClamp))
        WhenFirstExposed(window, window, frameClamp, [window] { clampWithFrame(window); });
    switch (place.state()) {
    case TWindowPlacement::wsMaximized: window->setWindowState(window->windowState() | Qt::WindowMaximized); break;
    case TWindowPlacement::wsMinimized: window->setWindowState(window->windowState() | Qt::WindowMinimized); break;
    case TWindowPlacement::wsNormal: break;
    }
    return true;
}

} // namespace WindowPlacement
