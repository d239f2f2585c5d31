#include "framework/WindowPlacement.h"

#include "framework/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

namespace {

const QString kFlags = QStringLiteral("Flags");
const QString kShowCmd = QStringLiteral("ShowCmd");
const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString kMinMaxPos = QStringLiteral("MinMaxPos");
const QString kNormPos = QStringLiteral("NormPos");
const QString kVisible = QStringLiteral("Visible");

// The platform flag a minimised window carries when it will come back maximised.
constexpr int RestoreToMaximized = 2;

int screenDpi(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// "%d,%d,%d,%d"; false unless it is exactly four integers.
bool parseQuad(const QString &text, int out[4])
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        out[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void Save(const QWidget *window, TIniFile &ini, const QString &section)
{
    const Qt::WindowStates state = window->windowState();
    const bool minimized = state.testFlag(Qt::WindowMinimized)
        || QGuiApplication::applicationState() == Qt::ApplicationHidden;
    int showCmd = swNormal;
    if (minimized)
        showCmd = swMinimized;
    else if (state.testFlag(Qt::WindowMaximized))
        showCmd = swMaximized;
    const int flags = minimized && state.testFlag(Qt::WindowMaximized) ? RestoreToMaximized : 0;
    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = window->geometry();

    ini.WriteInteger(section, kFlags, flags);
    ini.WriteInteger(section, kShowCmd, showCmd);
    ini.WriteInteger(section, kPixelsPerInch, screenDpi(window));
    // Qt keeps no minimised or maximised positions of its own: the platform's "none".
    ini.WriteString(section, kMinMaxPos, QStringLiteral("%1,%2,%3,%4").arg(-1).arg(-1).arg(-1).arg(-1));
    ini.WriteString(section, kNormPos, QStringLiteral("%1,%2,%3,%4")
                                           .arg(normal.left())
                                           .arg(normal.top())
                                           .arg(normal.left() + normal.width())
                                           .arg(normal.top() + normal.height()));
    ini.WriteBool(section, kVisible, window->isVisible());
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
    if (!ini.ValueExists(section, kMinMaxPos) && !ini.ValueExists(section, kNormPos))
        return false;
    if (ini.ValueExists(section, kPixelsPerInch)
        && ini.ReadInteger(section, kPixelsPerInch, 0) != screenDpi(window))
        return false;   // pixels from another scale would misplace the window
    int n[4];
    if (!parseQuad(ini.ReadString(section, kNormPos, QString()), n))
        return false;
    const QRect normal(QPoint(n[0], n[1]), QSize(n[2] - n[0], n[3] - n[1]));
    if (n[0] >= n[2] || n[1] >= n[3])
        return false;

    const int showCmd = ini.ReadInteger(section, kShowCmd, swNormal);
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->setGeometry(ClampToScreens(normal));
    switch (showCmd) {
    case 3:
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        break;
    case 2:
    case 6:
    case 7:
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        break;
    default:
        break;
    }
    return true;
}

} // namespace WindowPlacement
