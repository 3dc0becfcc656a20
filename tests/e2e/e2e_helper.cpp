// Helper of the end-to-end runs: writes the icon files the viewer is started among, closes a
// window the way a window manager's close button does (WM_DELETE_WINDOW), since Xvfb runs none,
// reads what the screen shows inside a window, and drops files on a window as a file manager
// does (the XDND protocol).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_builder.h"

namespace {

bool WriteFile(const std::string& path, const fixture::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A 64-pel 16-colour Windows icon, red inside a transparent border 16 pels wide: its corners
// show whatever the image is composed over.
fixture::Bytes RedWithTransparentBorder() {
    fixture::WinImage image;
    image.cx = 64;
    image.cy = 64;
    image.bitCount = 4;
    image.palette = fixture::Bytes(16 * 4, 0);
    (*image.palette)[4 + 2] = 0xFF;  // entry 1: blue, green, red, 0
    fixture::Bytes colours, mask;
    for (uint32_t y = 0; y < 64; y++) {
        for (uint32_t x = 0; x < 64; x += 2) {
            bool inside = y >= 16 && y < 48 && x >= 16 && x < 48;
            colours.push_back(inside ? 0x11 : 0x00);
        }
        for (uint32_t x = 0; x < 64; x += 8) {
            bool inside = y >= 16 && y < 48 && x >= 16 && x < 48;
            mask.push_back(inside ? 0x00 : 0xFF);
        }
    }
    image.xorBits = colours;
    image.andBits = mask;
    return fixture::WinFile(1, {image});
}

int WriteIcons(const std::string& dir) {
    // A 64-pel 16-colour Windows icon: large enough to hit with the pointer.
    fixture::WinImage image;
    image.cx = 64;
    image.cy = 64;
    image.bitCount = 4;
    return WriteFile(dir + "/sample.ico", fixture::WinFile(1, {image})) ? 0 : 1;
}

// ICONS.DLL, an LX DLL of three OS/2 icons with ids 100 to 102, and after it in the directory
// z.ico, a Windows icon.
int WriteProgram(const std::string& dir) {
    std::vector<std::pair<uint16_t, fixture::Bytes>> icons;
    for (uint16_t id = 100; id < 103; ++id) {
        fixture::Os2Image image;
        image.cx = image.cy = 32;
        image.colourBitCount = 4;
        image.seed = id;
        icons.push_back({id, fixture::Os2Single(fixture::Os2::V2, image)});
    }
    fixture::WinImage image;
    image.bitCount = 4;
    return WriteFile(dir + "/ICONS.DLL", fixture::LxIconModule(icons, icons.size())) &&
                   WriteFile(dir + "/z.ico", fixture::WinFile(1, {image}))
               ? 0
               : 1;
}

// The pels of a window as the screen shows them, RGB, row by row from the top.
struct Shot {
    int cx = 0, cy = 0;
    std::vector<unsigned long> pels;
};

bool TakeShot(const char* pszWindow, Shot* shot) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window window = static_cast<Window>(std::strtoul(pszWindow, nullptr, 0));
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    bool taken = false;
    if (XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (image) {
            shot->cx = attributes.width;
            shot->cy = attributes.height;
            for (int row = 0; row < shot->cy; row++)
                for (int col = 0; col < shot->cx; col++) shot->pels.push_back(XGetPixel(image, col, row) & 0xFFFFFF);
            XDestroyImage(image);
            taken = true;
        }
    }
    XCloseDisplay(display);
    return taken;
}

// Prints the bounding box "x0 y0 x1 y1" (inclusive, from the window's top left) of the window's
// pels of one colour; status 1 when there are none.
int FindColour(const char* pszWindow, const char* pszRgb) {
    Shot shot;
    if (!TakeShot(pszWindow, &shot)) return 1;
    unsigned long rgb = std::strtoul(pszRgb, nullptr, 16);
    int x0 = shot.cx, y0 = shot.cy, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.cy; y++)
        for (int x = 0; x < shot.cx; x++)
            if (shot.pels[static_cast<size_t>(y) * shot.cx + x] == rgb) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return 1;
    std::printf("%d %d %d %d\n", x0, y0, x1, y1);
    return 0;
}

// Prints the colour "RRGGBB" of the pel at x, y from the window's top left.
int ReadPel(const char* pszWindow, const char* pszX, const char* pszY) {
    Shot shot;
    if (!TakeShot(pszWindow, &shot)) return 1;
    int x = std::atoi(pszX), y = std::atoi(pszY);
    if (x < 0 || y < 0 || x >= shot.cx || y >= shot.cy) return 1;
    std::printf("%06lX\n", shot.pels[static_cast<size_t>(y) * shot.cx + x]);
    return 0;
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

// Waits up to two seconds for a client message of that type to the window.
bool WaitClientMessage(Display* display, Window window, Atom type, XEvent* event, Atom selection,
                       const std::string& uris) {
    for (int round = 0; round < 200; round++) {
        while (XPending(display)) {
            XNextEvent(display, event);
            if (event->type == ClientMessage && event->xclient.window == window && event->xclient.message_type == type)
                return true;
            // The target reads the dropped URIs from the selection while the drop goes on.
            if (event->type == SelectionRequest && event->xselectionrequest.selection == selection) {
                XSelectionRequestEvent& request = event->xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = request.property ? request.property : request.target;
                XChangeProperty(display, request.requestor, reply.xselection.property, request.target, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                                static_cast<int>(uris.size()));
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
        usleep(10000);
    }
    return false;
}

void SendXdnd(Display* display, Window target, const char* pszType, long l1, long l2, long l3, long l4, Window source) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, pszType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Drops the URIs on the window at x, y (from its top left) as a text/uri-list: enter, position,
// the target's status, drop, the selection it asks for, and its finished message. Status 0 when
// the window took the drop, 1 when it refused it or did not answer.
int DropUris(const char* pszWindow, const char* pszX, const char* pszY, int cUris, char** apszUris) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    Window target = static_cast<Window>(std::strtoul(pszWindow, nullptr, 0));
    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(display, "XdndSelection", False);
    Atom uriList = XInternAtom(display, "text/uri-list", False);
    std::string uris;
    for (int i = 0; i < cUris; i++) uris += std::string(apszUris[i]) + "\r\n";
    XSetSelectionOwner(display, selection, source, CurrentTime);

    int xRoot = 0, yRoot = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), std::atoi(pszX), std::atoi(pszY), &xRoot, &yRoot,
                          &child);
    XEvent event;
    const long version = 5;
    SendXdnd(display, target, "XdndEnter", version << 24, static_cast<long>(uriList), 0, 0, source);
    SendXdnd(display, target, "XdndPosition", 0, (static_cast<long>(xRoot) << 16) | yRoot, CurrentTime,
             static_cast<long>(XInternAtom(display, "XdndActionCopy", False)), source);
    bool taken =
        WaitClientMessage(display, source, XInternAtom(display, "XdndStatus", False), &event, selection, uris) &&
        (event.xclient.data.l[1] & 1);
    if (taken) {
        SendXdnd(display, target, "XdndDrop", 0, CurrentTime, 0, 0, source);
        taken =
            WaitClientMessage(display, source, XInternAtom(display, "XdndFinished", False), &event, selection, uris);
    } else {
        SendXdnd(display, target, "XdndLeave", 0, 0, 0, 0, source);
    }
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return taken ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "icons") return WriteIcons(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "program") return WriteProgram(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "corners") return WriteFile(argv[2], RedWithTransparentBorder()) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "close") return CloseWindow(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "find") return FindColour(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "pel") return ReadPel(argv[2], argv[3], argv[4]);
    if (argc >= 6 && std::string(argv[1]) == "drop") return DropUris(argv[2], argv[3], argv[4], argc - 5, argv + 5);
    std::fprintf(
        stderr,
        "usage: e2e_helper icons DIR | program DIR | corners FILE | close WINDOW | find WINDOW RRGGBB | pel WINDOW X Y"
        " | drop WINDOW X Y URI...\n");
    return 2;
}
