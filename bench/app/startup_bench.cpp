// From start to the first mapped window: the viewer against a Qt 6 hello-world widget. Each run
// starts the program as a new process on the X display in $DISPLAY and stops the clock when the
// X server maps its first top-level window; then the program is ended. The two programs take
// turns, and the medians of their runs and their ratio are printed (goal: at most 1.15).
//
//     startup_bench [RUNS]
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

// Milliseconds from fork to the first MapNotify of a child of the root, or -1.
double TimeToFirstMap(xcb_connection_t* connection, xcb_window_t root, const char* program) {
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(connection))) free(event);
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char*>(nullptr));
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
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_bench: no X display (set DISPLAY)\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    // The viewer starts as a new user's would: no settings, no file.
    char configTemplate[] = "/tmp/tarvelo-startup-XXXXXX";
    if (mkdtemp(configTemplate)) setenv("XDG_CONFIG_HOME", configTemplate, 1);

    std::vector<double> viewer, hello;
    // One run of each first, not counted: the files they load come into the page cache.
    TimeToFirstMap(connection, root, TARVELO_VIEWER);
    TimeToFirstMap(connection, root, HELLO_WIDGET);
    for (int i = 0; i < runs; i++) {
        viewer.push_back(TimeToFirstMap(connection, root, TARVELO_VIEWER));
        hello.push_back(TimeToFirstMap(connection, root, HELLO_WIDGET));
    }
    rmdir(configTemplate);
    xcb_disconnect(connection);
    double mViewer = Median(viewer), mHello = Median(hello);
    std::printf("first mapped window, median of %d runs: tarvelo %.1f ms, Qt hello-world widget %.1f ms\n", runs,
                mViewer, mHello);
    std::printf("tarvelo / hello-world: %.2f (goal: at most 1.15)\n", mHello > 0 ? mViewer / mHello : 0.0);
    return 0;
}
