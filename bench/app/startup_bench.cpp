// From start to the first mapped window: the viewer against a Qt 6 hello-world widget, or, with
// --eog FILE, the viewer showing FILE against Eye of GNOME showing it. Each run starts the program
// as a new process on the X display in $DISPLAY and stops the clock when the X server maps its
// first top-level window; then the program and everything it started are ended. The two take
// turns, and the medians of their runs and their ratio are printed against the goal: at most 1.15
// of the hello-world's time, at most a fifth of Eye of GNOME's.
//
// Against Eye of GNOME both run as a desktop starts them, in the one D-Bus session the benchmark
// runs in, with the accessibility bridge on: the accessibility bus of that session is running
// before either starts, as a screen reader has it, and Qt's bridge is told to attach whatever the
// bus says.
//
//     startup_bench [RUNS]
//     dbus-run-session -- startup_bench --eog FILE [RUNS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the first MapNotify of a child of the root, or -1. The program runs
// in a process group of its own, which is ended afterwards.
double TimeToFirstMap(xcb_connection_t* connection, xcb_window_t root, const std::vector<std::string>& command) {
    xcb_generic_event_t* event;
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    while ((event = xcb_poll_for_event(connection))) free(event);
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    double ms = -1;
    while (ms < 0 && (event = xcb_wait_for_event(connection))) {
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->event == root && !map->override_redirect)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        free(event);
    }
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool fEog = argc > 2 && std::string(argv[1]) == "--eog";
    const int iRuns = fEog ? 3 : 1;
    int runs = argc > iRuns ? std::max(1, std::atoi(argv[iRuns])) : 21;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_bench: no X display (set DISPLAY)\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // The viewer starts as a new user's would: no settings.
    char configTemplate[] = "/tmp/tarvelo-startup-XXXXXX";
    if (mkdtemp(configTemplate)) setenv("XDG_CONFIG_HOME", configTemplate, 1);

    std::vector<std::string> viewerCommand = {TARVELO_VIEWER}, peerCommand = {HELLO_WIDGET};
    const char* pszPeer = "Qt hello-world widget";
    double goal = 1.15;
    if (fEog) {
        // The accessibility bus comes up in each session, and Qt's bridge attaches to it.
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("GTK_A11Y", "atspi", 1);
        // The bus runs before either starts, as in a desktop session; Qt's bridge would wait for
        // it, GTK's would start it.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") ||
            std::system("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                        "org.a11y.Bus.GetAddress >/dev/null") != 0) {
            std::fprintf(stderr, "startup_bench: no accessibility bus (run it under dbus-run-session)\n");
            return 1;
        }
        viewerCommand = {TARVELO_VIEWER, argv[2]};
        peerCommand = {"eog", "--new-instance", argv[2]};
        pszPeer = "Eye of GNOME";
        goal = 0.2;
    }

    std::vector<double> viewer, peer;
    // One run of each first, not counted: the files they load come into the page cache.
    TimeToFirstMap(connection, root, viewerCommand);
    TimeToFirstMap(connection, root, peerCommand);
    for (int i = 0; i < runs; i++) {
        viewer.push_back(TimeToFirstMap(connection, root, viewerCommand));
        peer.push_back(TimeToFirstMap(connection, root, peerCommand));
    }
    rmdir(configTemplate);
    xcb_disconnect(connection);
    double mViewer = Median(viewer), mPeer = Median(peer);
    std::printf("first mapped window, median of %d runs: tarvelo %.1f ms, %s %.1f ms\n", runs, mViewer, pszPeer, mPeer);
    std::printf("tarvelo / %s: %.2f (goal: at most %.2f)\n", pszPeer, mPeer > 0 ? mViewer / mPeer : 0.0, goal);
    return 0;
}
