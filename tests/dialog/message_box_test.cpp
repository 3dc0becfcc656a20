// WinMessageBox driven from inside its loop: the caption and the text, the ways to close it, the
// owner disabled meanwhile, a box fitted to its text, a question's Yes and No, and the button
// styles it does not offer.
#include <QTimer>

#include "support/pm_session.h"

namespace wintest {
namespace {

using platform::win::testing::Click;
using platform::win::testing::PressKey;
using platform::win::testing::RunWhenIdle;

constexpr ULONG kBoxId = 4711;

class MessageBoxTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        owner_ = CreateTopLevel(300, 200);
    }

    static HWND Box() { return WinWindowFromID(HWND_DESKTOP, kBoxId); }

    // Shows the box; the steps run inside its loop. One that the steps leave open is closed after
    // five seconds, so that the test fails instead of hanging.
    ULONG Show(PCSZ pszText, std::vector<std::function<void()>> steps, ULONG flStyle = MB_OK | MB_ERROR) {
        RunWhenIdle(std::move(steps));
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { WinDismissDlg(Box(), 0xDEAD); });
        guard.start(5000);
        return WinMessageBox(HWND_DESKTOP, owner_, pszText, "Caption", kBoxId, flStyle);
    }

    HWND owner_ = NULLHANDLE;
};

std::string TextOf(HWND hwnd) {
    char sz[600] = "";
    WinQueryWindowText(hwnd, sizeof sz, sz);
    return sz;
}

// A control's rectangle in its parent's coordinates.
RECTL RectOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

TEST_F(MessageBoxTest, ShowsCaptionAndTextAndEndsOnOkEnterEscapeAndClose) {
    const std::vector<std::function<void()>> ways = {
        [] {
            HWND hwndOk = WinWindowFromID(Box(), MBID_OK);
            RECTL rcl{};
            WinQueryWindowRect(hwndOk, &rcl);
            Click(hwndOk, {rcl.xRight / 2, rcl.yTop / 2});
        },
        [] { PressKey(Qt::Key_Return); },
        [] { PressKey(Qt::Key_Escape); },
        [] { WinPostMsg(Box(), WM_CLOSE, MPVOID, MPVOID); },
    };
    for (size_t i = 0; i < ways.size(); i++) {
        std::string caption, text, button;
        bool fOwnerEnabled = true;
        ULONG result =
            Show("\"a.ico\" is not an icon or pointer file.", {[&] {
                                                                   caption = TextOf(Box());
                                                                   text = TextOf(WinQueryWindow(Box(), QW_TOP));
                                                                   button = TextOf(WinWindowFromID(Box(), MBID_OK));
                                                                   fOwnerEnabled = WinIsWindowEnabled(owner_);
                                                               },
                                                               ways[i]});
        EXPECT_EQ(result, ULONG{MBID_OK}) << i;
        EXPECT_EQ(caption, "Caption");
        EXPECT_EQ(text, "\"a.ico\" is not an icon or pointer file.");
        EXPECT_EQ(button, "OK");
        EXPECT_FALSE(fOwnerEnabled);
        EXPECT_TRUE(WinIsWindowEnabled(owner_)) << i;
        EXPECT_EQ(Box(), NULLHANDLE) << i;
    }
}

// The text and the button lie inside the box, the text above the button; a long text wraps into
// a taller box rather than a wider one past the screen.
TEST_F(MessageBoxTest, FitsItsText) {
    std::string words;
    for (int i = 0; i < 40; i++) words += "wordwordw ";
    for (const std::string& text : {std::string("Short."), words}) {
        RECTL rclBox{}, rclText{}, rclOk{};
        LONG cxScreen = 0;
        Show(text.c_str(), {[&] {
                 SWP swp{};
                 WinQueryWindowPos(Box(), &swp);
                 rclBox = RECTL{0, 0, swp.cx, swp.cy};
                 rclText = RectOf(WinQueryWindow(Box(), QW_TOP));
                 rclOk = RectOf(WinWindowFromID(Box(), MBID_OK));
                 cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
                 WinDismissDlg(Box(), MBID_OK);
             }});
        EXPECT_GE(rclText.xLeft, 0) << text;
        EXPECT_LE(rclText.xRight, rclBox.xRight) << text;
        EXPECT_LE(rclText.yTop, rclBox.yTop) << text;
        EXPECT_GE(rclText.yBottom, rclOk.yTop) << text;
        EXPECT_GE(rclOk.yBottom, 0) << text;
        EXPECT_LE(rclBox.xRight, cxScreen) << text;
        if (text.size() > 100) {
            EXPECT_GT(rclText.yTop - rclText.yBottom, 2 * (rclOk.yTop - rclOk.yBottom)) << "wraps";
        }
    }
}

// A question answers with the button pressed; Enter presses the default one, the first unless
// MB_DEFBUTTON2 names the second; Escape and Close answer No. The two buttons stand side by side
// under the text, inside the box.
TEST_F(MessageBoxTest, AQuestionAnswersYesOrNo) {
    auto click = [](USHORT id) {
        return [id] {
            HWND hwnd = WinWindowFromID(Box(), id);
            RECTL rcl{};
            WinQueryWindowRect(hwnd, &rcl);
            Click(hwnd, {rcl.xRight / 2, rcl.yTop / 2});
        };
    };
    const struct {
        const char* name;
        ULONG flDefault;
        std::function<void()> answer;
        ULONG result;
    } cases[] = {
        {"Yes clicked", MB_DEFBUTTON2, click(MBID_YES), MBID_YES},
        {"No clicked", MB_DEFBUTTON1, click(MBID_NO), MBID_NO},
        {"Enter, first default", MB_DEFBUTTON1, [] { PressKey(Qt::Key_Return); }, MBID_YES},
        {"Enter, second default", MB_DEFBUTTON2, [] { PressKey(Qt::Key_Return); }, MBID_NO},
        {"Escape", MB_DEFBUTTON1, [] { PressKey(Qt::Key_Escape); }, MBID_NO},
        {"Close", MB_DEFBUTTON1, [] { WinPostMsg(Box(), WM_CLOSE, MPVOID, MPVOID); }, MBID_NO},
    };
    for (const auto& c : cases) {
        std::string yes, no;
        RECTL rclBox{}, rclText{}, rclYes{}, rclNo{};
        ULONG result = Show("\"a.png\" already exists. Do you want to replace it?",
                            {[&] {
                                 yes = TextOf(WinWindowFromID(Box(), MBID_YES));
                                 no = TextOf(WinWindowFromID(Box(), MBID_NO));
                                 SWP swp{};
                                 WinQueryWindowPos(Box(), &swp);
                                 rclBox = RECTL{0, 0, swp.cx, swp.cy};
                                 rclText = RectOf(WinQueryWindow(Box(), QW_TOP));
                                 rclYes = RectOf(WinWindowFromID(Box(), MBID_YES));
                                 rclNo = RectOf(WinWindowFromID(Box(), MBID_NO));
                             },
                             c.answer},
                            MB_YESNO | MB_WARNING | c.flDefault);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(yes, "~Yes");
        EXPECT_EQ(no, "~No");
        EXPECT_EQ(WinWindowFromID(Box(), MBID_OK), NULLHANDLE);
        EXPECT_LE(rclYes.xRight, rclNo.xLeft) << c.name;
        EXPECT_EQ(rclYes.yBottom, rclNo.yBottom) << c.name;
        EXPECT_GE(rclYes.xLeft, 0) << c.name;
        EXPECT_LE(rclNo.xRight, rclBox.xRight) << c.name;
        EXPECT_GE(rclText.yBottom, rclYes.yTop) << c.name;
        EXPECT_EQ(Box(), NULLHANDLE) << c.name;
    }
}

TEST_F(MessageBoxTest, ButtonStylesOtherThanOkAndYesNoAreRefused) {
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner_, "Text", "Caption", kBoxId, MB_OKCANCEL), ULONG{MBID_ERROR});
    EXPECT_EQ(Box(), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
}

}  // namespace
}  // namespace wintest
