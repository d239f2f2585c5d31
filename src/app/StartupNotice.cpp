// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupNotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

TStartupNotice TStartupNotice::FromEnvironment()
{
    return {qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
}

QByteArray StartupRemoveMessage(const QByteArray &startupId)
{
    // Values with blanks, quotes or backslashes are quoted, as the
    // startup notification format asks.
    QByteArray value = startupId;
    if (value.contains(' ') || value.contains('"') || value.contains('\\')) {
        value.replace("\\", "\\\\").replace("\"", "\\\"");
        value = '"' + value + '"';
    }
    return "remove: ID=" + value;
}

QList<QByteArray> StartupMessageChunks(const QByteArray &message)
{
    QByteArray all = message + '\0';
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < all.size(); at += 20)
        chunks << all.mid(at, 20).leftJustified(20, '\0');
    return chunks;
}

quint32 StartupIdTime(const QByteArray &startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t *x11Connection()
{
    if (!onX11() || !qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

} // namespace

void TStartupNotice::Complete() const
{
    // Wayland: the token went to the instance that uses it. X11: the
    // launcher waits for a "remove" message on the root window.
    xcb_connection_t *connection = startupId.isEmpty() ? nullptr : x11Connection();
    if (!connection)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // The messages name a window of the sender's, as the format asks.
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    bool first = true;
    for (const QByteArray &chunk : StartupMessageChunks(StartupRemoveMessage(startupId))) {
        xcb_client_message_event_t event;
        memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = first ? begin : more;
        memcpy(event.data.data8, chunk.constData(), 20);
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
        first = false;
    }
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
}

void ActivateWithToken(QWidget *window, const QByteArray &token)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    if (!token.isEmpty()) {
        if (!onX11())
            qputenv("XDG_ACTIVATION_TOKEN", token); // Qt's Wayland shell hands it to xdg-activation
    }
    window->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN"); // used, or no compositor to use it with
    // X11: ask again with the launch's time, which the window manager's
    // focus-stealing prevention weighs against the user's last input.
    const quint32 time = StartupIdTime(token);
    xcb_connection_t *connection = time ? x11Connection() : nullptr;
    if (!connection || !window->windowHandle())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->windowHandle()->winId());
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = time;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}
