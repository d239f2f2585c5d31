// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;
class TIniFile;

// Saving and restoring a top-level window's placement in the settings file,
// in a section named after the window's class ("TMainForm", "TSearchForm").
// The keys are TWindowPlacement's (framework/PlacementValues.h), read and
// written only through it.
namespace WindowPlacement {

// Show commands as the settings file stores them.
enum ShowCmd { swNormal = 1, swMinimized = 2, swMaximized = 3 };

// Whether the platform tells where windows are and lets them choose it
// (X11 does; a Wayland compositor does neither).
bool PositionsKnown();

// Writes all six keys: the normal geometry as "left,top,right,bottom", the
// state (2 when the window or the application is minimised), the screen's
// logical dots per inch. Where the platform reports no positions, the last
// position known (the one in the file) stays, with the window's size.
void Save(const QWidget *window, TIniFile &ini, const QString &section);

// Applies a stored placement when "MinMaxPos" or "NormPos" is there, the
// stored "PixelsPerInch" is missing or equals the window's screen's, and the
// normal rectangle is not empty. The rectangle is kept inside a screen's
// available area; "ShowCmd" 3 maximises, 2, 6 or 7 minimises, others give a
// normal window. Returns whether a placement was applied.
bool Restore(QWidget *window, const TIniFile &ini, const QString &section);

// The rectangle moved (and if need be shrunk) into the available area of the
// screen it overlaps most, or of the primary screen; with frame, the window's
// frame around it (title bar, borders) is kept inside that area too.
QRect ClampToScreens(const QRect &rect, const QMargins &frame = QMargins());

} // namespace WindowPlacement
