// Helper of the end-to-end run: writes the icon files the viewer is started among, and closes a
// window the way a window manager's close button does (WM_DELETE_WINDOW), since Xvfb runs none.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/icon_builder.h"

namespace {

int WriteIcons(const std::string& dir) {
    // A 64-pel 16-colour Windows icon: large enough to hit with the pointer.
    fixture::WinImage image;
    image.cx = 64;
    image.cy = 64;
    image.bitCount = 4;
    fixture::Bytes bytes = fixture::WinFile(1, {image});
    std::ofstream out(dir + "/sample.ico", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

int CloseWindow(const char* pszWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    Window window = static_cast<Window>(std::strtoul(pszWindow, nullptr, 0));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "icons") return WriteIcons(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "close") return CloseWindow(argv[2]);
    std::fprintf(stderr, "usage: e2e_helper icons DIR | close WINDOW\n");
    return 2;
}
