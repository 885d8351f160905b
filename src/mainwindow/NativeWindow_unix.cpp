#include "mainwindow/NativeWindow.h"
#include "widgets/X11Connection.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// X11 through xcb: a window without a taskbar button carries the state
// _NET_WM_STATE_SKIP_TASKBAR (EWMH); the initial state of a window is a field of its
// WM_HINTS (ICCCM). Other window systems (Wayland, offscreen) offer neither to
// programs.

void ApplyTaskbarButton(QWidget &window, bool shown)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection || !window.isWindow())
        return;
    const auto handle = xcb_window_t(window.winId());
    const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = X11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;

    if (window.isVisible()) {
        // A mapped window asks the window manager (EWMH _NET_WM_STATE message).
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = handle;
        message.type = state;
        message.data.data32[0] = shown ? 0 : 1; // remove : add the state
        message.data.data32[1] = skip;
        message.data.data32[2] = 0;
        message.data.data32[3] = 1; // from a normal application
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        return;
    }

    // An unmapped window carries the state in its property, which Qt keeps when it
    // maps the window.
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, handle, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    std::erase(atoms, skip);
    if (!shown)
        atoms.push_back(skip);
    if (atoms.empty())
        xcb_delete_property(connection, handle, state);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}

bool SetInitialStateIconic(QWidget &window, bool iconic)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection || !window.isWindow())
        return false;
    const auto handle = xcb_window_t(window.winId());

    // WM_HINTS: flags, input, initial_state, icon_pixmap, icon_window, icon_x, icon_y,
    // icon_mask, window_group. Qt sets the input and group fields; they are kept.
    constexpr uint32_t StateHint = 1u << 1;
    constexpr uint32_t NormalState = 1;
    constexpr uint32_t IconicState = 3;
    uint32_t hints[9] = {};
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, handle, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        const int length = xcb_get_property_value_length(reply);
        std::memcpy(hints, xcb_get_property_value(reply),
                    size_t(std::min(length, int(sizeof hints))));
        std::free(reply);
    }
    hints[0] |= StateHint;
    hints[2] = iconic ? IconicState : NormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(connection);
    return true;
}
