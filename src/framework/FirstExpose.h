// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Work that waits for a window's first expose: only then is the window mapped
// and its frame known (a restored place is clamped with the frame, a floating
// toolbar is shown above its main window).

#include <QString>

#include <functional>

class QObject;
class QWidget;

// Runs act once, when window is first exposed after it is shown. The watcher
// is a child of owner, goes with it, and carries name, so that a caller can
// tell whether one is waiting already (FirstExposeWaiting).
void WhenFirstExposed(QWidget *window, QObject *owner, const QString &name, std::function<void()> act);
bool FirstExposeWaiting(const QObject *owner, const QString &name);
