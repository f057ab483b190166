// Watches the GUI thread of a running program from outside, through its X
// server: every few milliseconds it sends the program's window the window
// manager's ping (_NET_WM_PING), which Qt answers from its GUI thread, and
// it times each answer. A ping that waits is a loop that was held, so the
// longest wait is the longest freeze the user would have felt, without a
// line of the program changed. Not a bench: it measures any program with
// a window, so it is a tool of its own.
//
//   window_heartbeat --pid PID [--seconds S] [--every MS]
//   window_heartbeat --start [--seconds S] [--every MS] -- PROGRAM [ARGS...]
//
// With --start it starts the program itself, counts time from there and
// leaves it running.
// It watches until S seconds (10 by default) after the program's start,
// pinging its first mapped window that answers pings (any window of the
// program will do: all are answered by the one GUI thread), and prints the
// longest waits with the time they began.

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The start of a process in CLOCK_MONOTONIC ms (field 22 of its stat, in
// clock ticks since boot; the monotonic clock counts from boot as well).
double processStartMs(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The name in brackets may hold spaces: count fields after its end.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return -1;
    int field = 2;
    while (*p && field < 22) {
        if (*p == ' ')
            ++field;
        ++p;
    }
    return double(std::strtoull(p, nullptr, 10)) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

struct Atoms {
    xcb_atom_t protocols, ping, pid;
};

bool answersPings(xcb_connection_t *c, const Atoms &a, xcb_window_t w)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a.protocols, XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        const int count = xcb_get_property_value_length(r) / 4;
        found = std::find(v, v + count, a.ping) != v + count;
    }
    std::free(r);
    return found;
}

// A mapped top-level window of the process that answers pings.
xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t root, const Atoms &a, pid_t pid)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    xcb_window_t found = XCB_WINDOW_NONE;
    for (int i = count - 1; i >= 0 && found == XCB_WINDOW_NONE; --i) {
        const xcb_window_t w = children[i];
        xcb_get_window_attributes_reply_t *attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool mapped = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attrs);
        if (!mapped)
            continue;
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, a.pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = r && r->format == 32 && xcb_get_property_value_length(r) == 4
                          && *static_cast<const uint32_t *>(xcb_get_property_value(r)) == uint32_t(pid);
        std::free(r);
        if (ours && answersPings(c, a, w))
            found = w;
    }
    std::free(tree);
    return found;
}

struct Wait {
    double at;     // ms from the program's start the ping was sent
    double length; // ms until its answer
};

int usage()
{
    std::fprintf(stderr, "usage: window_heartbeat --pid PID [--seconds S] [--every MS]\n"
                         "       window_heartbeat --start [--seconds S] [--every MS] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    pid_t pid = 0;
    double seconds = 10, every = 5;
    char **program = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pid" && i + 1 < argc)
            pid = pid_t(std::atoi(argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--every" && i + 1 < argc)
            every = std::atof(argv[++i]);
        else if (arg == "--start")
            continue;
        else if (arg == "--" && i + 1 < argc) {
            program = argv + i + 1;
            break;
        } else
            return usage();
    }
    if ((pid <= 0) == (program == nullptr) || seconds <= 0 || every <= 0)
        return usage();

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const Atoms atoms{internAtom(c, "WM_PROTOCOLS"), internAtom(c, "_NET_WM_PING"), internAtom(c, "_NET_WM_PID")};
    // Qt sends the answer to the root window for structure notes and the
    // window manager's redirect: listening for the first is enough, without
    // taking a window manager's place. The notes of the windows on it tell
    // when the pinged window goes.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    double startMs;
    if (program) {
        startMs = nowMs();
        pid = fork();
        if (pid < 0)
            return 1;
        if (pid == 0) {
            execvp(program[0], program);
            std::perror(program[0]);
            _exit(127);
        }
    } else {
        startMs = processStartMs(pid);
        if (startMs < 0) {
            std::fprintf(stderr, "no process %d\n", int(pid));
            return 1;
        }
    }

    // An already running program is watched from now on.
    const double fromMs = program ? startMs : nowMs();
    const double endMs = fromMs + seconds * 1e3;
    std::vector<Wait> waits;
    xcb_window_t window = XCB_WINDOW_NONE;
    double firstAnswer = -1;
    uint32_t sequence = 1;
    bool gone = false;
    while (nowMs() < endMs && !gone) {
        if (window == XCB_WINDOW_NONE) {
            window = findWindow(c, root, atoms, pid);
            if (window == XCB_WINDOW_NONE) {
                if (kill(pid, 0) != 0 && errno == ESRCH)
                    gone = true;
                usleep(2000);
                continue;
            }
        }
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window;
        ping.type = atoms.protocols;
        ping.data.data32[0] = atoms.ping;
        ping.data.data32[1] = ++sequence; // carried back as the time stamp
        ping.data.data32[2] = window;
        const double sent = nowMs();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
        xcb_flush(c);
        bool answered = false;
        bool taken = false;
        while (!answered && !taken && nowMs() < endMs + 5000) {
            xcb_generic_event_t *event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    return 1;
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&fd, 1, 20);
                // A window that went away answers nothing: look again.
                if (nowMs() - sent > 200) {
                    xcb_get_window_attributes_reply_t *attrs =
                        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
                    const bool still = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
                    std::free(attrs);
                    if (!still) {
                        window = XCB_WINDOW_NONE;
                        break;
                    }
                }
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (m->type == atoms.protocols && m->data.data32[0] == atoms.ping
                    && m->data.data32[1] == sequence)
                    answered = true;
            } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                const xcb_window_t w = type == XCB_UNMAP_NOTIFY
                                           ? reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window
                                           : reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
                // Taken away while its ping waited (a dialog that closes
                // at the end of a freeze): the thread that took it was
                // running again, so the wait ends here.
                if (w == window)
                    taken = true;
            }
            std::free(event);
        }
        if (taken)
            window = XCB_WINDOW_NONE;
        else if (!answered)
            continue;
        const double back = nowMs();
        if (firstAnswer < 0)
            firstAnswer = back - startMs;
        waits.push_back({sent - startMs, back - sent});
        const double next = sent + every;
        if (back < next)
            usleep(useconds_t((next - back) * 1e3));
    }
    xcb_disconnect(c);

    if (waits.empty()) {
        std::fprintf(stderr, "the program's window never answered\n");
        return 1;
    }
    std::vector<Wait> longest = waits;
    std::sort(longest.begin(), longest.end(), [](const Wait &a, const Wait &b) { return a.length > b.length; });
    std::vector<double> lengths;
    for (const Wait &w : waits)
        lengths.push_back(w.length);
    std::sort(lengths.begin(), lengths.end());
    std::printf("watched from %.1f s to %.1f s after the program's start; first answer at %.0f ms; %zu pings "
                "every %.0f ms\n",
                (fromMs - startMs) / 1e3, (endMs - startMs) / 1e3, firstAnswer, waits.size(), every);
    std::printf("answer median %.1f ms; longest waits:", lengths[lengths.size() / 2]);
    for (size_t i = 0; i < std::min<size_t>(5, longest.size()); ++i)
        std::printf(" %.1f ms at %.2f s%s", longest[i].length, longest[i].at / 1e3, i + 1 < 5 ? "," : "");
    std::printf("\nlongest: %.1f ms\n", longest.front().length);
    return 0;
}
