// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A key that closes a drop-down list closes only the list. A combo box's list
// closes on the key's shortcut check, before the key press itself goes out.
// Under X11 the press then goes to the list's own window and ends there;
// under Wayland the keyboard stays with the window below the list, so the same
// press would go on and close that window (Escape) or press its default button
// (Enter). The guard drops that press, as X11 does.

// Puts the application's one guard first among its event filters, so that it
// sees a key before any window's key table does. Call it after installing such
// a filter; calling it again only moves the guard to the front.
void GuardPopupKeys();
