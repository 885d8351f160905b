#include "widgets/WindowPlace.h"
#include "widgets/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>

#include <cstdlib>

// X11 through xcb. A window manager that frames a window tells the program where the
// window went with a ConfigureNotify event of its own sending, in root coordinates; Qt
// takes that position as it is. icewm sends some of them a title bar's height off
// (a window mapped with a changed state, a window placed by its frame's corner), and
// Qt keeps that wrong position: the next showing of the window moves it by the
// difference, a saved place creeps at every run, and drops inside the window land a
// row off. The position that the X server itself holds is always right, and Qt asks
// for it when an event does not come from another client.

namespace {

class ConfigureNotifyFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        constexpr uint8_t SentByClient = 0x80;
        if ((event->response_type & ~SentByClient) == XCB_CONFIGURE_NOTIFY)
            event->response_type &= uint8_t(~SentByClient);
        return false;
    }
};

} // namespace

void InstallWindowPlaceReader(QApplication &application)
{
    if (!X11Connection())
        return;
    static ConfigureNotifyFilter filter;
    application.installNativeEventFilter(&filter);
}

bool MaximisedByWindowManager(const QWidget &window)
{
    const bool byQt = window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    xcb_connection_t *connection = X11Connection();
    if (byQt || !connection || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return byQt;
    const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE)
        return false;
    const xcb_atom_t special[] = {X11Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                  X11Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                                  X11Atom(connection, "_NET_WM_STATE_FULLSCREEN")};
    bool found = false;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(window.winId()), state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count && !found; ++i)
                for (const xcb_atom_t atom : special)
                    found = found || (atom != XCB_ATOM_NONE && atoms[i] == atom);
        }
        std::free(reply);
    }
    return found;
}
