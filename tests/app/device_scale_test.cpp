// At fractional screen scales the window system's pels are device pixels: what the client draws
// reaches the screen pel for pel, so every image pel at every zoom is a square of whole device
// pixels, and a zoom of 1 is one device pixel per pel.
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_run.h"
#include "resources/ids.h"
#include "win/window.h"

namespace {

using apptest::ColourImage;
using apptest::RunProgramWith;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::RunUntilIdle;

std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }

// The screen's scale for the programs run while it lives, each starting with no settings;
// afterwards no zoom is kept, as the other tests of this program expect.
class ScaleFactor {
public:
    explicit ScaleFactor(const char* value) {
        setenv("QT_SCALE_FACTOR", value, 1);
        std::remove(SettingsPath().c_str());
    }
    ~ScaleFactor() {
        unsetenv("QT_SCALE_FACTOR");
        std::remove(SettingsPath().c_str());
        lZoom = 1;
    }
};

// How far what the screen shows of the client departs from the pels the client drew.
struct Shown {
    double scale = 0;
    LONG cxClient = 0;        // the client's width in pels
    LONG cxShown = 0;         // the device pixels of it that the frame's grab holds
    long cDifferent = 0;      // pels shown other than drawn
    long cBrokenSquares = 0;  // image pels whose lZoom x lZoom square is not of one colour
    LONG cxImagePels = 0;     // the first image's width on the screen, device pixels
};

Shown MeasureClient() {
    RunUntilIdle();
    Shown shown;
    platform::win::Window* frame = platform::win::FindWindow(hwndFrame);
    platform::win::Window* client = platform::win::FindWindow(hwndClient);
    if (!frame || !client || !frame->widget || !client->widget) return shown;
    shown.scale = platform::win::DeviceScale();
    QImage screen = frame->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPointF offset = QPointF(client->widget->mapTo(frame->widget, QPoint(0, 0))) * shown.scale;
    int x0 = static_cast<int>(platform::win::WholeDevicePixel(offset.x()));
    int y0 = static_cast<int>(platform::win::WholeDevicePixel(offset.y()));
    platform::win::testing::Pels drawn = GrabBackingImage(hwndClient);
    shown.cxClient = drawn.cx;
    shown.cxShown = std::min<LONG>(drawn.cx, screen.width() - x0);
    LONG cyShown = std::min<LONG>(drawn.cy, screen.height() - y0);
    auto onScreen = [&](LONG x, LONG y) { return screen.pixel(x0 + x, y0 + drawn.cy - 1 - y) & 0xFFFFFF; };
    // The area of the images, less its right column and bottom row, which may lie in a device pixel
    // that the client shares with the frame's edge, a scroll bar or the status line: every pel
    // there must be on the screen as drawn.
    RECTL area;
    QueryImageArea(hwndClient, &area);
    LONG xEnd = std::min<LONG>(shown.cxShown, area.xRight - 1);
    LONG yStart = std::max<LONG>(area.yBottom + 1, drawn.cy - cyShown);
    for (LONG y = yStart; y < area.yTop; y++)
        for (LONG x = area.xLeft; x < xEnd; x++)
            if (onScreen(x, y) != drawn.At(x, y)) shown.cDifferent++;
    // The squares of the first image that lie wholly there.
    const RECTL& r = aImages[0].rclImage;
    shown.cxImagePels = r.xRight - r.xLeft;
    for (LONG y = r.yBottom; y + lZoom <= r.yTop; y += lZoom)
        for (LONG x = r.xLeft; x + lZoom <= r.xRight; x += lZoom) {
            if (x < area.xLeft || x + lZoom > xEnd || y < yStart || y + lZoom > area.yTop) continue;
            bool whole = true;
            for (LONG dy = 0; dy < lZoom; dy++)
                for (LONG dx = 0; dx < lZoom; dx++) whole = whole && onScreen(x + dx, y + dy) == onScreen(x, y);
            if (!whole) shown.cBrokenSquares++;
        }
    return shown;
}

TEST(DeviceScale, EveryPelIsASquareOfWholeDevicePixelsAtEveryZoom) {
    for (const char* factor : {"1.25", "1.5", "1.75", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        ScaleFactor scale(factor);
        std::vector<Shown> shown;
        apptest::Steps steps{[] {
            apptest::LoadImages({ColourImage(16, 16, 7), ColourImage(9, 9, 3)});
            ShowNewImages(hwndClient);
        }};
        for (LONG z : alZoomSteps)
            steps.push_back([&, z] {
                SetZoom(hwndClient, z);
                shown.push_back(MeasureClient());
            });
        EXPECT_EQ(RunProgramWith(steps), 0);
        ASSERT_EQ(shown.size(), static_cast<size_t>(C_ZOOMSTEPS));
        for (size_t i = 0; i < shown.size(); i++) {
            const Shown& s = shown[i];
            SCOPED_TRACE("zoom " + std::to_string(alZoomSteps[i]));
            EXPECT_DOUBLE_EQ(s.scale, std::atof(factor));
            EXPECT_GE(s.cxShown, s.cxClient - 1) << "the screen shows the whole client";
            EXPECT_EQ(s.cDifferent, 0);
            EXPECT_EQ(s.cBrokenSquares, 0);
            EXPECT_EQ(s.cxImagePels, 16 * alZoomSteps[i]) << "zoom 1 is one device pixel per pel";
        }
    }
}

// With no zoom kept, the images show at the whole device zoom nearest to the desktop's scale;
// Actual Size goes back to it and Actual Pixels to one device pixel per pel.
TEST(DeviceScale, NaturalSizeIsTheNearestWholeDeviceZoomAndActualPixelsIsOne) {
    const struct {
        const char* factor;
        LONG lNatural;
    } cases[] = {{"1", 1}, {"1.25", 1}, {"1.5", 2}, {"1.75", 2}, {"2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + c.factor);
        ScaleFactor scale(c.factor);
        std::vector<LONG> zooms;
        auto command = [](USHORT idm) {
            WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0));
        };
        EXPECT_EQ(RunProgramWith({[&] {
                                      zooms.push_back(lZoom);
                                      command(IDM_ACTUALPIXELS);
                                  },
                                  [&] {
                                      zooms.push_back(lZoom);
                                      command(IDM_ZOOMIN);
                                  },
                                  [&] {
                                      zooms.push_back(lZoom);
                                      command(IDM_ACTUALSIZE);
                                  },
                                  [&] { zooms.push_back(lZoom); }}),
                  0);
        EXPECT_EQ(zooms, (std::vector<LONG>{c.lNatural, 1, 2, c.lNatural}));
    }
}

}  // namespace
