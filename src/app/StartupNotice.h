// SPDX-License-Identifier: GPL-3.0-or-later
// StartupNotice.h: the launcher's startup notification and window activation.
// A launcher that starts `pagelens --dde FILE` shows a busy cursor until the
// process says it has started (X11: DESKTOP_STARTUP_ID), and lends it the
// right to raise a window (Wayland: XDG_ACTIVATION_TOKEN). A client that hands
// the file over forwards that token to the running instance, which raises its
// window with it, and completes the notification before it exits.
#pragma once

#include <QByteArray>
#include <QList>

class QWidget;

struct TStartupNotice
{
    QByteArray startupId;       // X11
    QByteArray activationToken; // Wayland

    // Read before the application object exists: Qt takes DESKTOP_STARTUP_ID
    // out of the environment when it connects to the X server.
    static TStartupNotice FromEnvironment();
    // What a hand-over forwards: the activation token, else the startup id.
    QByteArray HandOverToken() const { return activationToken.isEmpty() ? startupId : activationToken; }
    // Tells the launcher that this process has started (a client that exits
    // without a window); nothing where there is nothing to complete.
    void Complete() const;
};

// The startup notification message that ends a startup, and its pieces of
// 20 bytes as client messages carry them (zero-terminated, zero-padded).
QByteArray StartupRemoveMessage(const QByteArray &startupId);
QList<QByteArray> StartupMessageChunks(const QByteArray &message);
// The X server time a startup id carries after "_TIME", or 0.
quint32 StartupIdTime(const QByteArray &startupId);

// Raises and activates window for a hand-over that came with token, by the
// platform's activation protocol where it has one.
void ActivateWithToken(QWidget *window, const QByteArray &token);
