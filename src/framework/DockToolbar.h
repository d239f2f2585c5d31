// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "framework/PlacementValues.h"

#include <QPoint>
#include <QString>

class QMainWindow;
class QMenu;
class QToolBar;
class TIniFile;

// The dockable toolbar's place in the settings file, in a section named after
// the toolbar; the keys are TToolbarPlace's (framework/PlacementValues.h),
// read and written only through it. The toolbar is a QToolBar of the main
// window, movable and floatable, so the user can dock it to any edge or float it.
namespace DockToolbar {

constexpr int Rev = TToolbarPlace::Revision;

// The dock names and their window edges.
QString DockName(int toolBarArea);     // Qt::ToolBarArea -> "TopDock" ...
int DockArea(const QString &dockName); // "TopDock" ... -> Qt::ToolBarArea, 0 when unknown

// Row (0 = nearest the window edge) and position (offset along the dock) of
// a docked toolbar among the toolbars in its dock.
int DockRow(const QMainWindow *window, const QToolBar *toolbar);
int DockPos(const QMainWindow *window, const QToolBar *toolbar);

// Whether a toolbar can float here: a floating toolbar is dragged with a
// mouse grab and placed by its position, and a Wayland compositor allows
// neither, so there the toolbar docks only (to any edge of the window).
bool FloatingWorks();

// Makes the toolbar float as a tool window of the main window at `pos`
// (global), taking no keyboard focus; shown at once, or once the main window
// is on the screen. Where floating does not work it stays docked.
void Float(QMainWindow *window, QToolBar *toolbar, const QPoint &pos);

// Where the toolbar cannot be dragged (Wayland), a menu on it places it on an
// edge of the window: "Dock at the top" and so on. Made once, owned by the
// toolbar (object name "ToolbarPlaceMenu"); the caller shows it.
QMenu *PlaceMenu(QMainWindow *window, QToolBar *toolbar);
// Puts the toolbar first in the nearest row of the window edge `area`.
void Dock(QMainWindow *window, QToolBar *toolbar, Qt::ToolBarArea area);

// Gives a toolbar that the user made float the tool window's manners: it
// takes no keyboard focus from the main window.
void KeepFocusOff(QToolBar *toolbar);

// Writes every key. False, with *error set, for a toolbar without an object name.
// A floating place that could not be taken here (Wayland) is written back as
// it was read, and a docked toolbar keeps the last floating position known.
bool Save(const QMainWindow *window, const QToolBar *toolbar, TIniFile &ini, QString *error = nullptr);

// Applies the section when its "Rev" is 2: visibility (default: as it is),
// dock ("+" floats at FloatLeft, FloatTop; empty or unknown names leave the
// toolbar where it is), then row and position within the dock. False, with
// *error set, for a toolbar without an object name.
bool Restore(QMainWindow *window, QToolBar *toolbar, const TIniFile &ini, QString *error = nullptr);

} // namespace DockToolbar
