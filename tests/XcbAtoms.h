// SPDX-License-Identifier: GPL-3.0-or-later
// XcbAtoms.h: an X atom by name, for tests that read what the window manager sees.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

inline xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}
