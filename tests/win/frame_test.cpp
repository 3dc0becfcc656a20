// Frames: closing from the window manager, the menu bar from RT_MENU, placement in desktop
// coordinates; dialog units and presentation parameters; pointers.
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <string>
#include <utility>

#include "dos/resource_table.h"
#include "iconfile/iconfile.h"
#include "support/icon_builder.h"
#include "support/pm_session.h"
#include "win/menu.h"
#include "win/window.h"

namespace wintest {
namespace {

using platform::win::testing::RunUntilIdle;

// Little-endian menu template bytes.
class MenuBuilder {
public:
    // Appends one item: the words style, 0 and id, low byte first, then the text with its closing
    // zero, then the submenu. The text is written only under MIS_TEXT; without that bit it is
    // ignored. The submenu must be a complete template with its own header, as Bytes() returns it.
    // Returns the builder so that calls can be chained.
    MenuBuilder& Item(USHORT style, USHORT id, const char* text, const std::vector<BYTE>& submenu = {}) {
        Put16(style);
        Put16(0);
        Put16(id);
        if (style & MIS_TEXT) items_.insert(items_.end(), text, text + std::strlen(text) + 1);
        items_.insert(items_.end(), submenu.begin(), submenu.end());
        ++count_;
        return *this;
    }
    // The header is put together last because its length and count are known only once the items
    // are in. FileMenu() gives an inner template of 10 + 6 + 9 = 25 bytes ("~Open..." and its zero
    // take 9) and an outer one of 10 + 6 + 6 + 25 = 47.
    std::vector<BYTE> Bytes() const {
        // A 10-byte header, then the items.
        std::vector<BYTE> out(10 + items_.size());
        const ULONG cb = static_cast<ULONG>(out.size());
        // The length covers the header too and is stored low byte first: 47 becomes 2F 00 00 00.
        for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(cb >> (8 * i));
        out[4] = 0x52;
        out[5] = 0x03;
        out[8] = static_cast<BYTE>(count_);
        out[9] = static_cast<BYTE>(count_ >> 8);
        std::copy(items_.begin(), items_.end(), out.begin() + 10);
        return out;
    }

private:
    // Low byte first whatever the host's byte order: 257 goes in as 01 01, 2 as 02 00.
    void Put16(USHORT v) {
        items_.push_back(static_cast<BYTE>(v));
        items_.push_back(static_cast<BYTE>(v >> 8));
    }
    std::vector<BYTE> items_;
    USHORT count_ = 0;
};

// One "~File" submenu (id 1) holding "~Open..." (id 257). The inner template starts at byte 22 of
// the outer one: 10 for the header, 6 for the item's words, 6 for "~File" and its zero. The parser
// test below patches bytes by these offsets, so a change of text or order here moves them.
std::vector<BYTE> FileMenu() {
    return MenuBuilder()
        .Item(MIS_TEXT | MIS_SUBMENU, 1, "~File", MenuBuilder().Item(MIS_TEXT, 257, "~Open...").Bytes())
        .Bytes();
}

// The registered resource and the frame made in SetUp must carry the same id, or the frame finds
// no menu.
constexpr ULONG kMenuId = 901;

// Runs before each frame test but registers once in the process: a function's static is
// initialised on the first call, and the comma expression makes the registration part of that
// initialisation. The entry points into bytes, so both are static and outlive the tests.
void RegisterMenuOnce() {
    static const std::vector<BYTE> bytes = FileMenu();
    static const platform::dos::ResourceEntry entry{RT_MENU, kMenuId, bytes.data(), bytes.size()};
    static const bool registered = (platform::dos::RegisterResources(&entry, 1), true);
    (void)registered;
}

// Starts from a template that parses and then damages it in one way per case, so that a refusal
// can be put down to that one fault.
TEST(MenuTemplate, ReadsNestedItemsAndRejectsWhatDoesNotFit) {
    std::vector<BYTE> good = FileMenu();
    std::vector<platform::win::MenuItem> items;
    ASSERT_TRUE(platform::win::ParseMenuTemplate(good.data(), good.size(), &items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "~File");
    EXPECT_EQ(items[0].id, 1);
    ASSERT_EQ(items[0].submenu.size(), 1u);
    EXPECT_EQ(items[0].submenu[0].text, "~Open...");
    EXPECT_EQ(items[0].submenu[0].id, 257);

    std::vector<BYTE> unterminated = MenuBuilder().Item(MIS_TEXT, 2, "x").Bytes();
    unterminated.pop_back();  // drop the text's zero
    // The length is corrected to the shortened 17 bytes. Left at 18, the template would already be
    // refused for its length, and the missing zero would not be tested.
    unterminated[0] = static_cast<BYTE>(unterminated.size());
    std::vector<BYTE> nestedTooLong = good;
    // The submenu now claims 255 bytes where 25 are left in its parent.
    nestedTooLong[22] = 0xFF;  // the submenu's cb
    std::vector<BYTE> tooManyItems = good;
    // The header promises two items, but the bytes end after the first.
    tooManyItems[8] = 2;
    std::vector<BYTE> deep = MenuBuilder().Item(MIS_TEXT, 9, "leaf").Bytes();
    // Wraps the leaf twelve times, which makes 13 nested templates. Each wrap adds 16 bytes
    // (header and item words, no text as MIS_TEXT is not set) and writes correct lengths, so depth
    // is the one thing to refuse.
    for (int i = 0; i < 12; ++i) deep = MenuBuilder().Item(MIS_SUBMENU, 9, "", deep).Bytes();
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        size_t size;
    };
    // The size passed to the parser is kept apart from the vector, so that a case can present a
    // whole template as a shorter buffer: 9 bytes cut the 10-byte header, 46 fall one short of the
    // stated 47.
    const Case bad[] = {
        {"header cut", good, 9},
        {"cb beyond the buffer", good, good.size() - 1},
        {"text without zero", unterminated, unterminated.size()},
        {"submenu longer than its parent", nestedTooLong, nestedTooLong.size()},
        {"more items than bytes", tooManyItems, tooManyItems.size()},
        {"nested too deep", deep, deep.size()},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::win::ParseMenuTemplate(c.bytes.data(), c.size, &items));
    }
}

// Gives each test a visible frame with a menu bar and a recording client, already placed and with
// its first messages handled. Tests that look at later messages clear the log first.
class FrameTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        // The menu has to be registered before the frame is created: with FCF_MENU set and no such
        // resource, WinCreateStdWindow returns NULLHANDLE.
        RegisterMenuOnce();
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
        frame_ = Keep(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kRecorderClass, "Tarvelo", 0, NULLHANDLE,
                                         kMenuId, &client_));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use frame_
        // without checking it again.
        ASSERT_NE(frame_, NULLHANDLE);
        // The placement test relies on these numbers: lower-left corner at (10, 31), 400 wide and
        // 300 high, decoration included.
        WinSetWindowPos(frame_, HWND_TOP, 10, 31, 400, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        RunUntilIdle();
    }

    // The window must exist, as the result of the lookup is dereferenced without a check.
    QWidget* WidgetOf(HWND hwnd) { return platform::win::FindWindow(hwnd)->widget; }

    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

// Closing the widget does not take the window away. The client is told by WM_CLOSE, and since it
// leaves that to the default handling, a quit is queued. The frame stays alive and visible until
// the program destroys it.
TEST_F(FrameTest, ClosingFromTheWindowManagerReachesTheClientAndQuits) {
    Log().clear();
    WidgetOf(frame_)->close();
    RunUntilIdle();
    EXPECT_EQ(Only(WM_CLOSE), (std::vector<Received>{{client_, WM_CLOSE, 0, 0}}));
    EXPECT_TRUE(platform::win::testing::IsQuitQueued());
    EXPECT_TRUE(WinIsWindow(hab_, frame_));
    EXPECT_TRUE(WidgetOf(frame_)->isVisible());
}

TEST_F(FrameTest, TitleClientAndPlacementInDesktopCoordinates) {
    QWidget* widget = WidgetOf(frame_);
    EXPECT_EQ(widget->windowTitle(), "Tarvelo");
    WinSetWindowText(frame_, "Tarvelo - A.ICO");
    EXPECT_EQ(widget->windowTitle(), "Tarvelo - A.ICO");
    RECTL desktop;
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    // frameGeometry() includes the decoration, as the rectangle given to WinSetWindowPos does.
    // width() and height() of the widget, used further down, cover the inside only.
    QRect frame = widget->frameGeometry();
    EXPECT_EQ(frame.left(), 10);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a desktop 768 high
    // the frame's last row is 736, and 736 + 1 = 768 - 31.
    EXPECT_EQ(frame.bottom() + 1, desktop.yTop - 31);  // lower-left corner 31 pels above the bottom
    EXPECT_EQ(frame.width(), 400);
    EXPECT_EQ(frame.height(), 300);
    // The client fills the inside of the frame (less the window manager's decoration) below the menu bar.
    HWND menu = WinWindowFromID(frame_, FID_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    RECTL client, bar;
    WinQueryWindowRect(client_, &client);
    WinQueryWindowRect(menu, &bar);
    // Client and menu bar both span the inside: the client has its full width, and the two heights
    // add up to its height with no gap or overlap.
    EXPECT_EQ(client.xRight, widget->width());
    EXPECT_GT(bar.yTop, 0);
    EXPECT_EQ(client.yTop + bar.yTop, widget->height());
    EXPECT_EQ(WinQueryWindow(client_, QW_PARENT), frame_);
}

// The decoration Qt knows as the window maps is inside the rectangle the program asked for (the
// placement test above). One the window manager makes known later (on X11 the frame extents come
// after the map, when the program has already fitted the frame to its client) goes around the
// inside, which keeps its size and its layout: the client gets no WM_SIZE, and so shows no scroll
// bar it does not need.
TEST_F(FrameTest, DecorationToldAfterTheMapGoesAroundTheInside) {
    platform::win::Window* frame = platform::win::FindWindow(frame_);
    QWidget* clientWidget = WidgetOf(client_);
    // The inside on the screen and the client within it, both in Qt coordinates. These two must
    // come out of the call unchanged.
    QRect inner = frame->widget->geometry();
    QRect clientInside = clientWidget->geometry();
    SWP before;
    WinQueryWindowPos(frame_, &before);
    RECTL client;
    WinQueryWindowRect(client_, &client);
    // Left, top, right and bottom, in Qt's order. The sides differ so that a mix-up of top and
    // bottom would show in the result.
    QMargins titleBar(1, 18, 1, 3);
    Log().clear();
    // The outer rectangle is the old inside grown by the decoration known so far plus the new
    // margins; the inside is handed over as it was.
    platform::win::TakeGeometryAndLayOut(*frame, inner.marginsAdded(frame->decoration + titleBar), inner);

    SWP after;
    WinQueryWindowPos(frame_, &after);
    // The PM origin is the lower-left corner, so the left and bottom margins move it: x - 1 and y
    // - 3. The size grows by both sides: 1 + 1 = 2 across and 18 + 3 = 21 up. The top margin shows
    // in the height alone.
    EXPECT_EQ(std::vector<LONG>({after.x, after.y, after.cx, after.cy}),
              std::vector<LONG>({before.x - 1, before.y - 3, before.cx + 2, before.cy + 21}));
    RECTL clientAfter;
    WinQueryWindowRect(client_, &clientAfter);
    EXPECT_EQ(std::vector<LONG>({clientAfter.xRight, clientAfter.yTop}),
              std::vector<LONG>({client.xRight, client.yTop}));
    // Other windows may be told of a new size; the client may not.
    for (const Received& r : Only(WM_SIZE)) EXPECT_NE(r.hwnd, client_);
    EXPECT_EQ(frame->widget->geometry(), inner);
    EXPECT_EQ(clientWidget->geometry(), clientInside);
    // The client's lower-left pel is still the one Qt shows there.
    SWP clientAt;
    WinQueryWindowPos(client_, &clientAt);
    // The client's PM position is relative to its parent, the frame, whose rectangle has just
    // grown. Mapping it back has to take the new margins into account to land on the same Qt pel.
    // bottomLeft() is the last row inside, which matches PM's row 0 of the client.
    EXPECT_EQ(platform::win::PointToQt(*frame, POINTL{clientAt.x, clientAt.y}), clientInside.bottomLeft());
}

// However the program places a frame, it lies inside the work area, title bar included: one asked
// to be larger is made as large as the work area, and a decoration that comes later and would
// push the title bar past the top shrinks the frame instead, so that its client scrolls.
TEST_F(FrameTest, StaysInsideTheWorkAreaTitleBarIncluded) {
    RECTL area = platform::win::WorkArea();
    LONG cxArea = area.xRight - area.xLeft, cyArea = area.yTop - area.yBottom;
    auto inside = [&](const SWP& swp) {
        return swp.x >= area.xLeft && swp.y >= area.yBottom && swp.x + swp.cx <= area.xRight &&
               swp.y + swp.cy <= area.yTop;
    };
    const struct {
        LONG x, y, cx, cy;
    } asked[] = {
        {-40, 50, 300, 200},                  // off the left
        {area.xRight - 100, 50, 300, 200},    // off the right
        {50, area.yTop - 100, 300, 200},      // title bar above the top
        {20, -20, cxArea + 60, cyArea + 80},  // larger than the work area
    };
    for (const auto& a : asked) {
        WinSetWindowPos(frame_, NULLHANDLE, a.x, a.y, a.cx, a.cy, SWP_MOVE | SWP_SIZE);
        SWP swp;
        WinQueryWindowPos(frame_, &swp);
        EXPECT_TRUE(inside(swp)) << a.x << "," << a.y << " " << a.cx << "x" << a.cy << " became " << swp.x << ","
                                 << swp.y << " " << swp.cx << "x" << swp.cy;
        EXPECT_EQ(swp.cx, std::min(a.cx, cxArea));
        EXPECT_EQ(swp.cy, std::min(a.cy, cyArea));
    }

    // A decoration the window manager tells after the map, when the frame already fills the work
    // area, may come with no move or resize (X11's frame extents): the frame's next paint pulls it
    // back inside.
    platform::win::Window* frame = platform::win::FindWindow(frame_);
    struct NoGeometryEvents : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            return event->type() == QEvent::Move || event->type() == QEvent::Resize;
        }
    } quiet;
    QMargins told = platform::win::DecorationFromQt(frame->widget->frameGeometry(), frame->widget->geometry());
    ASSERT_FALSE(told.isNull()) << "Qt's platform shows no decoration";
    frame->decoration = QMargins();
    frame->widget->installEventFilter(&quiet);
    frame->widget->setGeometry(platform::win::QtGeometryOf(*frame));
    frame->widget->repaint();
    RunUntilIdle();
    frame->widget->removeEventFilter(&quiet);
    SWP late;
    WinQueryWindowPos(frame_, &late);
    EXPECT_TRUE(inside(late)) << late.x << "," << late.y << " " << late.cx << "x" << late.cy;
    EXPECT_EQ(frame->decoration, told);

    RECTL clientBefore;
    WinQueryWindowRect(client_, &clientBefore);
    QRect inner = frame->widget->geometry();
    platform::win::TakeGeometryAndLayOut(*frame, inner.marginsAdded(frame->decoration + QMargins(1, 18, 1, 3)), inner);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    EXPECT_TRUE(inside(swp)) << swp.x << "," << swp.y << " " << swp.cx << "x" << swp.cy;
    RECTL clientAfter;
    WinQueryWindowRect(client_, &clientAfter);
    EXPECT_EQ(clientAfter.yTop, clientBefore.yTop - 21);
    EXPECT_EQ(clientAfter.xRight, clientBefore.xRight - 2);
}

// A title that the frame is too narrow for widens the frame about its middle; one that not even
// the work area's width can show loses the middle of its text, its ends kept. The program reads
// its text back whole.
TEST_F(FrameTest, GrowsToShowItsTitleAndShortensOnlyWhatNoFrameCouldShow) {
    RECTL area = platform::win::WorkArea();
    WinSetWindowPos(frame_, NULLHANDLE, (area.xLeft + area.xRight) / 2 - 150, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    SWP before;
    WinQueryWindowPos(frame_, &before);
    const std::string longer = "Tarvelo - " + std::string(30, 'n') + ".ico [OS/2 2.x format]";
    WinSetWindowText(frame_, longer.c_str());
    SWP wider;
    WinQueryWindowPos(frame_, &wider);
    EXPECT_GT(wider.cx, before.cx);
    EXPECT_LT(wider.cx, area.xRight - area.xLeft);
    EXPECT_LE(std::abs((wider.x + wider.cx / 2) - (before.x + before.cx / 2)), 1) << "about its middle";
    EXPECT_EQ(WidgetOf(frame_)->windowTitle().toStdString(), longer);

    const std::string endless = "Tarvelo - " + std::string(3000, 'n') + ".ico [OS/2 2.x format]";
    WinSetWindowText(frame_, endless.c_str());
    SWP widest;
    WinQueryWindowPos(frame_, &widest);
    EXPECT_EQ(widest.cx, area.xRight - area.xLeft);
    QString shown = WidgetOf(frame_)->windowTitle();
    EXPECT_TRUE(shown.startsWith("Tarvelo - nnn")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("nnn.ico [OS/2 2.x format]")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    char text[4000] = "";
    WinQueryWindowText(frame_, sizeof text, text);
    EXPECT_EQ(std::string(text), endless);
}

// Follows the template from resource to widgets to messages: the PM mnemonic mark ~ has become
// Qt's &, and real mouse clicks on the Qt menu come back to the client as PM messages.
TEST_F(FrameTest, MenuCommandsAndInitMenuReachTheClient) {
    auto* bar = qobject_cast<QMenuBar*>(WidgetOf(WinWindowFromID(frame_, FID_MENU)));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QAction* file = bar->actions()[0];
    EXPECT_EQ(file->text(), "&File");
    QMenu* submenu = file->menu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->actions().size(), 1);
    QAction* open = submenu->actions()[0];
    EXPECT_EQ(open->text(), "&Open...");
    Log().clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    // The popup must be on the screen before its item can be clicked, so the events are run
    // between the two clicks.
    RunUntilIdle();
    ASSERT_TRUE(submenu->isVisible());
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(open).center());
    RunUntilIdle();
    // WM_INITMENU carries the id of the submenu that opens (1) and the menu's handle. WM_COMMAND
    // carries the item's id (257), with the source in the low word of mp2 and TRUE in the high
    // word for a choice made with the mouse.
    std::vector<Received> expected = {
        {client_, WM_INITMENU, 1, LONGFROMMP(MPFROMHWND(WinWindowFromID(frame_, FID_MENU)))},
        {client_, WM_COMMAND, 257, MAKEULONG(CMDSRC_MENU, TRUE)}};
    std::vector<Received> menuMessages;
    // Both kinds are gathered in one pass over the log, which keeps their order to each other: the
    // menu must be announced before the command arrives. Other messages caused by the clicks are
    // left out.
    for (const Received& r : Log())
        if (r.msg == WM_INITMENU || r.msg == WM_COMMAND) menuMessages.push_back(r);
    EXPECT_EQ(menuMessages, expected);
}

// The check mark is the program's: it comes and goes by MM_SETITEMATTR, found in the submenus,
// and choosing the item leaves it as it was.
TEST_F(FrameTest, CheckMarksFollowTheProgramNotTheClicks) {
    HWND hwndMenu = WinWindowFromID(frame_, FID_MENU);
    auto* bar = qobject_cast<QMenuBar*>(WidgetOf(hwndMenu));
    ASSERT_NE(bar, nullptr);
    QMenu* submenu = bar->actions()[0]->menu();
    QAction* open = submenu->actions()[0];
    EXPECT_FALSE(WinIsMenuItemChecked(hwndMenu, 257));
    EXPECT_TRUE(WinCheckMenuItem(hwndMenu, 257, TRUE));
    EXPECT_TRUE(WinIsMenuItemChecked(hwndMenu, 257));
    EXPECT_TRUE(open->isChecked());
    // The second short says whether submenus are searched. With FALSE only the bar's own items
    // count, and 257 is not among them.
    EXPECT_FALSE(WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(257, FALSE), MPFROM2SHORT(MIA_CHECKED, 0)))
        << "the item is in a submenu";
    // An id that is nowhere in the menu is reported as FALSE.
    EXPECT_FALSE(WinCheckMenuItem(hwndMenu, 999, TRUE));

    Log().clear();
    // Qt toggles a checkable action when it is clicked. The item is checked at this point, so a
    // toggle that was not undone would show as a cleared mark after the command.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
    RunUntilIdle();
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(open).center());
    RunUntilIdle();
    EXPECT_EQ(Only(WM_COMMAND).size(), 1u);
    EXPECT_TRUE(WinIsMenuItemChecked(hwndMenu, 257));
    EXPECT_TRUE(WinCheckMenuItem(hwndMenu, 257, FALSE));
    EXPECT_FALSE(open->isChecked());
}

// Key texts wider than Qt's own names of their keys ("PgDown"), or naming no key at all (a recent
// file's folder): the menu is as wide as Qt makes one with the same texts, and each key text ends
// clear of its item's right edge instead of being cut there.
TEST_F(WinTest, MenuKeyTextsGetTheirWholeWidth) {
    const std::vector<std::pair<const char*, const char*>> items = {
        {"~Open...", "Ctrl+O"}, {"~Next File", "Page Down"}, {"~1 disk.ico", "/home/me/icons/collections/os2-warp"}};
    MenuBuilder file;
    USHORT id = 257;
    for (const auto& [name, keys] : items) file.Item(MIS_TEXT, id++, (std::string(name) + "\t" + keys).c_str());
    static std::vector<BYTE> bytes;
    bytes = MenuBuilder().Item(MIS_TEXT | MIS_SUBMENU, 1, "~File", file.Bytes()).Bytes();
    static const platform::dos::ResourceEntry entry{RT_MENU, 902, bytes.data(), bytes.size()};
    static const bool registered = (platform::dos::RegisterResources(&entry, 1), true);
    (void)registered;
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    HWND client = NULLHANDLE;
    HWND frame =
        Keep(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kRecorderClass, "Keys", 0, NULLHANDLE, 902, &client));
    ASSERT_NE(frame, NULLHANDLE);
    auto* bar = qobject_cast<QMenuBar*>(platform::win::FindWindow(WinWindowFromID(frame, FID_MENU))->widget);
    ASSERT_NE(bar, nullptr);
    QMenu* menu = bar->actions()[0]->menu();
    ASSERT_EQ(menu->actions().size(), 3);

    menu->resize(menu->sizeHint());
    const QImage pels = menu->grab().toImage();
    const QFontMetrics metrics = menu->fontMetrics();
    for (size_t i = 0; i < items.size(); ++i) {
        const QRect item = menu->actionGeometry(menu->actions()[static_cast<int>(i)]);
        const QString name = QString(items[i].first).remove('~'), keys = items[i].second;
        EXPECT_GE(item.width(), metrics.horizontalAdvance(name) + metrics.horizontalAdvance(keys)) << items[i].second;
        int xInk = -1;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left(); x <= item.right(); ++x)
                if (qGray(pels.pixel(x, y)) < 100) xInk = std::max(xInk, x);
        EXPECT_LT(xInk, item.right() - 3) << items[i].second;
    }
}

// The missing menu is noticed before anything lasting is made: the call fails, the number of live
// windows is as before, and the client class never sees a WM_CREATE.
TEST_F(WinTest, FrameWithoutItsMenuResourceIsNotMade) {
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    HWND client = 1;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kRecorderClass, "x", 0, NULLHANDLE, 4711, &client),
              NULLHANDLE);
    EXPECT_EQ(platform::win::testing::LiveWindows(), windowsBefore_);
    EXPECT_TRUE(Only(WM_CREATE).empty());
}

// The window icon comes from the RT_POINTER resource through the decoder the program registers;
// pels the mask leaves transparent are transparent, the others opaque, white ones too.
TEST_F(WinTest, FrameIconKeepsTheTransparentPelsOfItsResource) {
    fixture::Os2Image image;
    image.type = BFT_COLORICON;
    image.colourBitCount = 4;  // 32 x 32
    // One bit per pel gives 4 bytes a row, and 64 rows hold two masks of 32. Rows run from the
    // bottom up, so row 63 is the top row of the upper half.
    fixture::Bytes mask(4 * 64, 0);
    for (int i = 0; i < 4; ++i) mask[63 * 4 + i] = 0xFF;    // top row: AND 1 (upper half), XOR 0
    // Four bits per pel give 16 bytes a row and two pels a byte: 0x11 is two pels of index 1. Row
    // 31 is the top one.
    fixture::Bytes colours(16 * 32, 0x11);                  // index 1 everywhere ...
    for (int i = 0; i < 16; ++i) colours[31 * 16 + i] = 0;  // ... but 0 (black) in the top row
    colours[0] = 0x22;                                      // and 2 in the bottom row's first pels
    // Four bytes per colour in the order blue, green, red, unused. Index 1 starts at byte 4, so
    // its red is byte 6.
    fixture::Bytes table(16 * 4, 0);
    table[4 + 2] = 0xFF;                              // index 1: red
    for (int i = 0; i < 3; ++i) table[8 + i] = 0xFF;  // index 2: white
    image.maskBits = mask;
    image.colourBits = colours;
    image.colourTable = table;
    // The registration outlasts this test, so the bytes and the entry must too.
    static const fixture::Bytes bytes = fixture::Os2Single(fixture::Os2::V2, image);
    static const platform::dos::ResourceEntry entry{RT_POINTER, 902, bytes.data(), bytes.size()};
    platform::dos::RegisterResources(&entry, 1);

    // The decoder has to be in place while the frame is created, as the icon is read there. It is
    // taken out again straight afterwards so that later tests start without one.
    WinSetIconDecoder(DecodeWindowIcon);
    ULONG flags = FCF_TITLEBAR | FCF_ICON;
    HWND client = NULLHANDLE;
    HWND frame =
        Keep(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kRecorderClass, "Icon", 0, NULLHANDLE, 902, &client));
    WinSetIconDecoder(nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    QImage icon = platform::win::FindWindow(frame)->widget->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // QImage counts rows from the top, the resource from the bottom: y = 0 here is resource row 31
    // and y = 31 is resource row 0. Pel 5 of that row has index 1 (red), pel 0 has index 2
    // (white).
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);  // the top row, transparent
    EXPECT_EQ(qAlpha(icon.pixel(5, 31)), 255);
    EXPECT_EQ(icon.pixel(5, 31) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(icon.pixel(0, 31), 0xFFFFFFFFu) << "opaque white";
}

// A dialog unit is a quarter of the average character width across and an eighth of the character
// height up. The font is set on the parent alone, so the child can get these measures only by
// inheritance.
TEST_F(WinTest, DialogUnitsFollowTheInheritedFont) {
    HWND top = CreateTopLevel();
    HWND child = WinCreateWindow(top, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, top, HWND_TOP, 7, 0, 0);
    const char font[] = "8.Helv";
    ASSERT_TRUE(WinSetPresParam(top, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
    // The expected values are measured with the Qt font that "8.Helv" should lead to, so they hold
    // for whatever font the machine substitutes.
    QFont helv("Helvetica");
    helv.setPointSize(8);
    QFontMetrics metrics(helv);
    // One character each way, then -8 and 16, which are -2 widths and 2 heights: the sign must
    // survive.
    POINTL points[2] = {{4, 8}, {-8, 16}};
    ASSERT_TRUE(WinMapDlgPoints(child, points, 2, TRUE));
    EXPECT_EQ(points[0].x, metrics.averageCharWidth());
    EXPECT_EQ(points[0].y, metrics.height());
    EXPECT_EQ(points[1].x, -2 * metrics.averageCharWidth());
    EXPECT_EQ(points[1].y, 2 * metrics.height());
    // Back from pels to units in the same array; the second point returns to (-8, 16).
    ASSERT_TRUE(WinMapDlgPoints(child, points, 2, FALSE));
    EXPECT_EQ(points[1].x, -8);
    EXPECT_EQ(points[1].y, 16);

    // The desktop has no font of its own here and uses the application's: 40 / 4 and 80 / 8 both
    // give 10 characters.
    QFontMetrics system(QApplication::font());
    POINTL desktop{40, 80};
    WinMapDlgPoints(HWND_DESKTOP, &desktop, 1, TRUE);
    EXPECT_EQ(desktop.x, 10 * system.averageCharWidth());
    EXPECT_EQ(desktop.y, 10 * system.height());

    char value[16] = {};
    ULONG id = 0;
    // The length returned counts the closing zero: 7 for "8.Helv".
    EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, &id, sizeof value, value, 0), sizeof font);
    EXPECT_STREQ(value, "8.Helv");
    EXPECT_EQ(id, ULONG{PP_FONTNAMESIZE});
    // Without inheritance the child has no font to report, and the length is 0.
    EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, &id, sizeof value, value, QPF_NOINHERIT), 0u);
}

// A system pointer keeps its handle from one query to the next, so handles can be compared. The
// arrow is shown by removing Qt's override cursor, not by setting another. The override belongs to
// the whole application, so ending on the arrow leaves none behind for other tests.
TEST_F(WinTest, SystemPointersSetTheApplicationCursor) {
    HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_NE(wait, NULLHANDLE);
    ASSERT_NE(arrow, NULLHANDLE);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE), wait);
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, arrow));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    // Flipping one bit in the high word makes a handle that was not given out. It is refused, and
    // the current pointer stays.
    EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, wait ^ 0x00010000));  // a stale generation
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
}

// A frame made and shown as the program makes it, a posted message, and its end: what the client
// hears, in order, and whether it was sent or posted.
TEST_F(WinTest, FrameLifeAsTheClientHearsIt) {
    // Asked for before the frame is made, so that the log covers the whole life of the client.
    // WM_SETFOCUS is then expected between the sizes and the painting.
    Recorder().alsoRecorded = {WM_SHOW, WM_SETFOCUS};
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    HWND client = NULLHANDLE;
    // Made without WS_VISIBLE, so creation and showing are separate steps and WM_CREATE stands
    // alone in the first check. The test destroys the frame itself.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorderClass, "Tarvelo", 0, NULLHANDLE, 0, &client);
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_TRUE(MatchesSequence(Log(), {{client, WM_CREATE, kSent}})) << "WM_CREATE inside WinCreateStdWindow";
    WinSetWindowPos(frame, HWND_TOP, 10, 31, 400, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    RunUntilIdle();
    RECTL rcl;
    // Read after the size has settled and while the client still exists; the expected WM_SIZE
    // below needs the final size.
    WinQueryWindowRect(client, &rcl);
    WinPostMsg(client, WM_USER, MPFROMLONG(7), MPVOID);
    RunUntilIdle();
    WinDestroyWindow(frame);

    // Parameters are compared only where the entry asks for it: the final size, the focus flag and
    // the posted 7. The first WM_SIZE may be absent, as the border can be known from the start.
    const std::vector<Expected> expected = {
        {client, WM_CREATE, kSent},
        // The frame's inside, and again once the window manager's border is known.
        {client, WM_SIZE, kSent | kOptional},
        {client, WM_SIZE, kSent | kParam2, 0, MAKEULONG(rcl.xRight, rcl.yTop)},
        {client, WM_SETFOCUS, kSent | kParams, 0, TRUE},
        {client, WM_ERASEBACKGROUND, kSent},
        {client, WM_PAINT, kSent},
        {client, WM_USER, kPosted | kParams, 7, 0},
        {client, WM_DESTROY, kSent},
    };
    EXPECT_TRUE(MatchesSequence(Log(), expected));
}

}  // namespace
}  // namespace wintest
