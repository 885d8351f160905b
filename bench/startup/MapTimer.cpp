// Times a program's start on an X display: from just before it is executed to the
// moment its first top-level window is mapped, and its peak memory once the start has
// settled. Watching the root window's MapNotify needs no window manager and no
// polling, so the time is the program's own.
//
//   startup_map_timer [--timeout seconds] -- program [arguments...]
//
// Prints one line, "map_ms=<ms> rss_kb=<peak RSS in KiB> title=<the window's title>"
// (the title tells the window that was timed from, say, a message box), and exits
// with 0; with 1
// when the program ends or the time runs out before a window is mapped. After the map
// the program runs until it has used no processor time for a while (what it does
// just after its first picture counts for its memory), then it is killed.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The processor time the process has used so far, in clock ticks; -1 once it is gone.
long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return -1;
    // The command name in brackets may hold spaces; the fields after it are fixed.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        else if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

} // namespace

int main(int argc, char *argv[])
{
    double timeoutS = 30;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeoutS = std::atof(argv[++first]);
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fputs("usage: startup_map_timer [--timeout seconds] -- program [arguments...]\n",
                   stderr);
        return 2;
    }

    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> x(
        xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    if (xcb_connection_has_error(x.get())) {
        std::fputs("startup_map_timer: cannot open the display\n", stderr);
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.get()));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the selection is in force before the program starts.
    if (xcb_generic_error_t *error = xcb_request_check(
            x.get(),
            xcb_change_window_attributes_checked(x.get(), root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fputs("startup_map_timer: cannot watch the root window\n", stderr);
        return 2;
    }

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    const double deadline = start + timeoutS * 1000.0;
    double mapped = -1;
    xcb_window_t window = XCB_NONE;
    pollfd watch{xcb_get_file_descriptor(x.get()), POLLIN, 0};
    while (mapped < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.get())) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Menus and tool tips map without the window manager; not a window.
                if (!map->override_redirect && mapped < 0) {
                    mapped = nowMs();
                    window = map->window;
                }
            }
            std::free(event);
        }
        if (mapped >= 0)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fputs("startup_map_timer: the program ended before it showed a window\n", stderr);
            return 1;
        }
        if (nowMs() > deadline || xcb_connection_has_error(x.get()))
            break;
        poll(&watch, 1, 20);
    }

    // The title, read while the window is still there.
    std::string title;
    if (mapped >= 0) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            x.get(), 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(x.get(), cookie, nullptr)) {
            title.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
    }

    // Settled once the program used no processor time for 200 ms (or the time ran out).
    if (mapped >= 0) {
        long long last = cpuTicks(pid);
        int quiet = 0;
        while (quiet < 4 && nowMs() < deadline) {
            usleep(50 * 1000);
            const long long ticks = cpuTicks(pid);
            quiet = ticks == last ? quiet + 1 : 0;
            last = ticks;
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (mapped < 0) {
        std::fprintf(stderr, "startup_map_timer: no window within %.0f s\n", timeoutS);
        return 1;
    }
    std::printf("map_ms=%.1f rss_kb=%ld title=%s\n", mapped - start, usage.ru_maxrss,
                title.c_str());
    return 0;
}
