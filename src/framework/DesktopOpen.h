// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hands an address to the desktop's opener (xdg-open) without a shell and
// tells how it went, so that a status never claims what did not happen.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Starts the opener on url (one argument, fully encoded) and calls done on
// the user-interface thread once it has ended: with an empty text when it
// opened the address, else with the reason in words ("no program of the
// desktop opens it"). done is dropped when context is gone by then. The
// opener may run as long as the program it started; it is never stopped
// from here, not even when Pagelens ends.
void OpenOnDesktop(const QUrl &url, QObject *context, std::function<void(const QString &failure)> done);

// The status line for name after OpenOnDesktop: what happened.
QString DesktopOpenStatus(const QString &name, const QString &failure);

// The reason for an exit code of xdg-open; empty for success.
QString DesktopOpenFailure(int exitCode);
