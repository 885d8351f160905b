#pragma once

// The X11 connection of the application, for the few requests Qt has no words for.
// Only *_unix.cpp files include this header.

#include <xcb/xcb.h>

// Null where the application does not run on X11 (Wayland, offscreen).
xcb_connection_t *X11Connection();
// The atom of the name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t X11Atom(xcb_connection_t *connection, const char *name);
