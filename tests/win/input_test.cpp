// Input from Qt's event path arriving as PM messages with PM coordinates and flags.
#include <string>
#include <vector>

#include "support/pm_session.h"

namespace wintest {
namespace {

using platform::win::testing::RunUntilIdle;

// mp1 holds x in its low word and y in its high word, with y counted from the bottom: (199, 0) is
// the lower right pel of a 200 x 100 window. The Shift state goes into the high word of mp2. The
// closing true marks a message that came through the queue.
TEST_F(WinTest, ButtonsArriveWithPmCoordinates) {
    HWND hwnd = CreateTopLevel(200, 100);
    RunUntilIdle();
    // Creating and showing the window has filled the log; the exact comparison below needs it
    // empty.
    Log().clear();
    platform::win::testing::Click(hwnd, POINTL{10, 20}, 2);
    platform::win::testing::Click(hwnd, POINTL{199, 0}, 1, Qt::ShiftModifier);
    RunUntilIdle();
    std::vector<Received> expected = {
        {hwnd, WM_BUTTON2DOWN, MAKEULONG(10, 20), 0, true},
        {hwnd, WM_BUTTON2UP, MAKEULONG(10, 20), 0, true},
        {hwnd, WM_BUTTON1DOWN, MAKEULONG(199, 0), MAKEULONG(0, KC_SHIFT), true},
        {hwnd, WM_BUTTON1UP, MAKEULONG(199, 0), MAKEULONG(0, KC_SHIFT), true},
    };
    EXPECT_EQ(Log(), expected);
}

// The second press arrives as WM_BUTTON1DBLCLK in place of another WM_BUTTON1DOWN, and each press
// keeps its own release.
TEST_F(WinTest, DoubleClickArrivesAsDblClk) {
    HWND hwnd = CreateTopLevel(200, 100);
    RunUntilIdle();
    Log().clear();
    platform::win::testing::DoubleClick(hwnd, POINTL{30, 40});
    RunUntilIdle();
    std::vector<ULONG> msgs;
    for (const Received& r : Log()) msgs.push_back(r.msg);
    EXPECT_EQ(msgs, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}));
    EXPECT_EQ(Only(WM_BUTTON1DBLCLK)[0].mp1, MAKEULONG(30, 40));
}

// Sends each key through Qt and takes the resulting WM_CHAR pair apart. The table shows the rule:
// keys without a character have ch 0, plain letters have vk 0, and the space bar has both. Return
// and the keypad's Enter are told apart as VK_NEWLINE and VK_ENTER.
TEST_F(WinTest, KeysArriveAsCharWithFlagsAndVirtualKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        USHORT flags;  // of the key-down message, scan code flag aside
        USHORT ch;
        USHORT vk;
    };
    const Case cases[] = {
        {Qt::Key_Tab, {}, KC_VIRTUALKEY, 0, VK_TAB},
        {Qt::Key_Backtab, Qt::ShiftModifier, KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
        {Qt::Key_Return, {}, KC_VIRTUALKEY, 0, VK_NEWLINE},
        {Qt::Key_Enter, Qt::KeypadModifier, KC_VIRTUALKEY, 0, VK_ENTER},
        {Qt::Key_Escape, {}, KC_VIRTUALKEY, 0, VK_ESC},
        {Qt::Key_Left, {}, KC_VIRTUALKEY, 0, VK_LEFT},
        {Qt::Key_Down, {}, KC_VIRTUALKEY, 0, VK_DOWN},
        {Qt::Key_F10, {}, KC_VIRTUALKEY, 0, VK_F10},
        {Qt::Key_A, {}, KC_CHAR, 'a', 0},
        {Qt::Key_Space, {}, KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE},
    };
    HWND hwnd = CreateTopLevel(200, 100);
    RunUntilIdle();
    // Keys go to the window with the focus. Without it every case would fail, so the test stops
    // here if it was not granted.
    WinSetFocus(HWND_DESKTOP, hwnd);
    RunUntilIdle();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        Log().clear();
        platform::win::testing::PressKey(c.key, c.modifiers);
        RunUntilIdle();
        // Modifier keys arrive as WM_CHAR of their own; only the key itself is compared.
        std::vector<Received> chars;
        // Shift+Tab brings a down and an up message for Shift as well. With those dropped, each
        // case leaves exactly two: the key down, then the key up.
        for (const Received& r : Only(WM_CHAR))
            if (HIUSHORT(r.mp2) != VK_SHIFT) chars.push_back(r);
        ASSERT_EQ(chars.size(), 2u);
        // The flags are the low word of mp1. The scan code flag is masked out because whether a
        // scan code is known is not what is tested.
        USHORT downFlags = LOUSHORT(chars[0].mp1) & ~KC_SCANCODE;
        USHORT upFlags = LOUSHORT(chars[1].mp1) & ~KC_SCANCODE;
        EXPECT_EQ(chars[0].hwnd, hwnd);
        EXPECT_EQ(downFlags, c.flags);
        EXPECT_EQ(upFlags, c.flags | KC_KEYUP);
        // The third byte of mp1 is the repeat count. mp2 has the character in its low word and the
        // virtual key in its high word.
        EXPECT_EQ(CHAR3FROMMP(MPFROMLONG(chars[0].mp1)), 1);  // repeat count
        EXPECT_EQ(LOUSHORT(chars[0].mp2), c.ch);
        EXPECT_EQ(HIUSHORT(chars[0].mp2), c.vk);
    }
}

// The recorder leaves WM_CHAR to the default handling, which hands it to the owner with both
// parameters unchanged. The top window has no owner of its own, so the log ends after two entries.
TEST_F(WinTest, UnhandledCharGoesToTheOwner) {
    HWND owner = CreateTopLevel();
    HWND child = WinCreateWindow(owner, kRecorderClass, "", WS_VISIBLE, 0, 0, 10, 10, owner, HWND_TOP, 5, 0, 0);
    Log().clear();
    WinSendMsg(child, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, VK_TAB));
    std::vector<Received> expected = {{child, WM_CHAR, KC_VIRTUALKEY, MAKEULONG(0, VK_TAB)},
                                      {owner, WM_CHAR, KC_VIRTUALKEY, MAKEULONG(0, VK_TAB)}};
    EXPECT_EQ(Log(), expected);
}

// Files dropped by another program: a window that does not answer DM_DRAGOVER with DOR_DROP
// refuses them and gets no DM_DROP; one that does gets the URIs exactly as they were dragged, the
// escapes of bytes that are not UTF-8 (a Latin-1 name) kept.
TEST_F(WinTest, DroppedFilesArriveAsTheUrisGivenOnlyWhereTheyAreTaken) {
    // %20 is an ordinary escape. %E9 is a single byte that is not valid UTF-8 by itself, so
    // turning the URI into text and back would not preserve it.
    const std::vector<std::string> uris = {"file:///tmp/a%20b.ico", "file:///tmp/%E9t%E9.ico"};
    HWND hwnd = CreateTopLevel(200, 100);
    RunUntilIdle();
    std::vector<std::string> dropped;
    bool fTake = false;
    // Returning true means the message is handled, with *result as the answer; false leaves it to
    // the default. fTake is captured by reference, so the same handler refuses the first drop and
    // takes the second.
    Handler() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* result) {
        if (msg == DM_DRAGOVER && fTake) {
            *result = MRFROMLONG(DOR_DROP);
            return true;
        }
        if (msg != DM_DROP) return false;
        const auto* pdf = static_cast<const DRAGFILES*>(mp1);
        // Copied into strings of the test's own, to be compared after the message is over.
        for (ULONG i = 0; i < pdf->cFiles; i++) dropped.push_back(pdf->apszUris[i]);
        return true;
    };
    // With fTake off, DM_DRAGOVER gets the default answer, and the drop must end there without a
    // DM_DROP.
    EXPECT_FALSE(platform::win::testing::DropUris(hwnd, POINTL{100, 50}, uris));
    EXPECT_TRUE(dropped.empty());
    fTake = true;
    EXPECT_TRUE(platform::win::testing::DropUris(hwnd, POINTL{100, 50}, uris));
    EXPECT_EQ(dropped, uris);
}

}  // namespace
}  // namespace wintest
