// The window tree: creation and destruction as message sequences, z-order, ids, words, styles.
#include "support/pm_session.h"

namespace wintest {
namespace {

using platform::win::testing::LiveWindows;
using platform::win::testing::RunUntilIdle;

// WM_CREATE must arrive before WinCreateWindow returns, with the control data in mp1 and the
// creation values in mp2, followed by a WM_SIZE from 0 to 70 x 80.
TEST_F(WinTest, CreationSendsCreateInsideTheCallThenSize) {
    int controlData = 0;
    CREATESTRUCT seen{};
    std::vector<Received> duringCreate;
    Handler() = [&](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT*) {
        // The structure is copied during the message so that its fields can be checked after the
        // call. Returning false lets the creation go on.
        if (msg == WM_CREATE) seen = *static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
        return false;
    };
    HWND hwnd = Keep(WinCreateWindow(HWND_DESKTOP, kRecorderClass, "title", 0, 5, 6, 70, 80, NULLHANDLE, HWND_TOP, 42,
                                     &controlData, nullptr));
    ASSERT_NE(hwnd, NULLHANDLE);
    // The address in mp2 cannot be known beforehand, so it is taken from the log itself and what
    // it points to is checked through seen. Pointers are cut to the width of a ULONG, as in the
    // log.
    std::vector<Received> expected = {
        {hwnd, WM_CREATE, static_cast<ULONG>(reinterpret_cast<uintptr_t>(&controlData)), LONGFROMMP(Log()[0].mp2)},
        {hwnd, WM_SIZE, 0, MAKEULONG(70, 80)},
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(seen.id, 42u);
    EXPECT_EQ(seen.cx, 70);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_STREQ(seen.pszText, "title");
    EXPECT_EQ(seen.hwndParent, HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindowUShort(hwnd, QWS_ID), 42);
}

// Answering TRUE to WM_CREATE makes the creation fail. The window still gets its WM_DESTROY, so it
// can release what it set up, but no WM_SIZE.
TEST_F(WinTest, CreateAnsweredTrueRefusesTheWindow) {
    Handler() = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT* result) {
        if (msg != WM_CREATE) return false;
        *result = MRFROMSHORT(TRUE);
        return true;
    };
    EXPECT_EQ(CreateTopLevel(), NULLHANDLE);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].msg, ULONG{WM_CREATE});
    EXPECT_EQ(Log()[1].msg, ULONG{WM_DESTROY});
}

// mp1 has the old size and mp2 the new one, width in the low word. Three calls lead to one
// message, as only the first changes the size.
TEST_F(WinTest, SizeChangesReportOldAndNewSize) {
    HWND hwnd = CreateTopLevel(200, 100);
    Log().clear();
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 300, 120, SWP_SIZE);
    WinSetWindowPos(hwnd, NULLHANDLE, 10, 10, 0, 0, SWP_MOVE);    // a move alone: no WM_SIZE
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 300, 120, SWP_SIZE);  // the same size: none either
    std::vector<Received> expected = {{hwnd, WM_SIZE, MAKEULONG(200, 100), MAKEULONG(300, 120)}};
    EXPECT_EQ(Only(WM_SIZE), expected);
    RECTL rcl;
    ASSERT_TRUE(WinQueryWindowRect(hwnd, &rcl));
    EXPECT_EQ(rcl.xLeft, 0);
    EXPECT_EQ(rcl.yBottom, 0);
    EXPECT_EQ(rcl.xRight, 300);
    EXPECT_EQ(rcl.yTop, 120);
}

// The handler destroys second while top is still in its own WM_DESTROY, so second comes ahead of
// first in the log. When top's remaining children follow, second is gone and is not told again.
TEST_F(WinTest, DestroySendsDestroyToTheWindowThenItsChildrenOnceEach) {
    HWND top = CreateTopLevel();
    HWND first = WinCreateWindow(top, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, top, HWND_BOTTOM, 1, 0, 0);
    HWND grandchild = WinCreateWindow(first, kRecorderClass, "", WS_VISIBLE, 0, 0, 5, 5, first, HWND_BOTTOM, 3, 0, 0);
    HWND second = WinCreateWindow(top, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, top, HWND_BOTTOM, 2, 0, 0);
    // A window that destroys a child from its own WM_DESTROY must not make it get two.
    Handler() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_DESTROY && hwnd == top) WinDestroyWindow(second);
        return false;
    };
    Log().clear();
    ASSERT_TRUE(WinDestroyWindow(top));
    std::vector<Received> expected = {
        {top, WM_DESTROY, 0, 0}, {second, WM_DESTROY, 0, 0}, {first, WM_DESTROY, 0, 0}, {grandchild, WM_DESTROY, 0, 0}};
    EXPECT_EQ(Log(), expected);
    // Once destroyed, a handle is refused by every call tried here and does no harm: queries,
    // destroying and posting return FALSE, and sending returns a null result.
    for (HWND hwnd : {top, first, grandchild, second}) {
        EXPECT_FALSE(WinIsWindow(hab_, hwnd));
        RECTL rcl;
        EXPECT_FALSE(WinQueryWindowRect(hwnd, &rcl));
        EXPECT_FALSE(WinDestroyWindow(hwnd));
        EXPECT_FALSE(WinPostMsg(hwnd, WM_USER, 0, 0));
        EXPECT_EQ(WinSendMsg(hwnd, WM_USER, 0, 0), nullptr);
    }
    // Counts the windows themselves, so one that lost its handle but was not freed would be
    // noticed.
    EXPECT_EQ(LiveWindows(), windowsBefore_);
}

// The list grows step by step: a; then a, b; then c, a, b; and with d put behind a: c, a, d, b.
TEST_F(WinTest, ZOrderIdsAndRelations) {
    HWND top = CreateTopLevel();
    auto child = [&](ULONG id, HWND behind) {
        return WinCreateWindow(top, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, top, behind, id, 0, 0);
    };
    HWND a = child(1, HWND_BOTTOM);
    HWND b = child(2, HWND_BOTTOM);
    HWND c = child(3, HWND_TOP);
    HWND d = child(4, a);  // directly behind a
    // Top to bottom: c, a, d, b.
    EXPECT_EQ(WinQueryWindow(top, QW_TOP), c);
    EXPECT_EQ(WinQueryWindow(c, QW_NEXT), a);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), d);
    EXPECT_EQ(WinQueryWindow(d, QW_NEXT), b);
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(top, QW_BOTTOM), b);
    EXPECT_EQ(WinQueryWindow(a, QW_PREV), c);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), top);
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), top);
    EXPECT_EQ(WinQueryWindow(top, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinWindowFromID(top, 4), d);
    EXPECT_EQ(WinWindowFromID(top, 9), NULLHANDLE);
    // With SWP_ZORDER alone the zeros for position and size are ignored.
    WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(top, QW_TOP), b);
}

// Made with style 0, so the window starts hidden and WS_VISIBLE can be seen to appear in its style
// when it is shown.
TEST_F(WinTest, WindowWordsStyleTextAndVisibility) {
    HWND hwnd = CreateTopLevel(200, 100, 0);
    EXPECT_TRUE(WinSetWindowULong(hwnd, 4, 0xCAFEF00D));
    EXPECT_EQ(WinQueryWindowULong(hwnd, 4), 0xCAFEF00Du);
    // The lower half of the long is at the same offset: 0xCAFEF00D reads as 0xF00D.
    EXPECT_EQ(WinQueryWindowUShort(hwnd, 4), 0xF00D);
    // A long at offset 4 ends at byte 8 and just fits; at offset 5 it would end at 9.
    EXPECT_FALSE(WinSetWindowULong(hwnd, 5, 1));  // past the 8 bytes
    EXPECT_FALSE(WinIsWindowVisible(hwnd));
    EXPECT_EQ(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE, 0u);
    WinShowWindow(hwnd, TRUE);
    EXPECT_TRUE(WinIsWindowVisible(hwnd));
    EXPECT_NE(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE, 0u);
    WinEnableWindow(hwnd, FALSE);
    EXPECT_FALSE(WinIsWindowEnabled(hwnd));
    WinSetWindowText(hwnd, "Tarvelo");
    char text[4];
    // Room for four characters means three of the text and the closing zero. The result counts the
    // three copied, not the length of the whole text.
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof text, text), 3);
    EXPECT_STREQ(text, "Tar");
}

// The desktop's origin is its lower-left corner at (0, 0), so xRight and yTop are the width and
// height of the screen.
TEST_F(WinTest, DesktopRectangleIsTheScreen) {
    RECTL rcl;
    ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &rcl));
    EXPECT_GT(rcl.xRight, 0);
    EXPECT_GT(rcl.yTop, 0);
    EXPECT_EQ(rcl.xLeft, 0);
    EXPECT_EQ(rcl.yBottom, 0);
}

}  // namespace
}  // namespace wintest
