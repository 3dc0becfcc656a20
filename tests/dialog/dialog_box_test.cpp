// WinDlgBox driven from inside its own modal loop: creation from templates, WM_INITDLG, the owner's
// state, the keys of the dialog manager, the system menu's Close, WM_QUIT, and what is drawn.
#include <QTimer>
#include <QWidget>

#include <optional>

#include "dialog/template_builder.h"
#include "resources/ids.h"
#include "support/pm_session.h"
#include "win/controls.h"
#include "win/window.h"

namespace wintest {
namespace {

using dialog_test::BuildTemplate;
using dialog_test::Control;
using dialog_test::FontValue;
using dialog_test::FrameFlags;
using dialog_test::PresParams;
using dialog_test::RegisterTemplate;
using dialog_test::TemplateItem;
using platform::win::testing::Click;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::GrabWidget;
using platform::win::testing::IsQuitQueued;
using platform::win::testing::Pels;
using platform::win::testing::PressKey;
using platform::win::testing::RunWhenIdle;

// These ids name templates in the shared registry that SetUpTestSuite fills. kMissingDialog is
// left out of that registration on purpose of its test, which needs an id that finds nothing.
constexpr ULONG kButtonsDialog = 9001;
constexpr ULONG kFocusItemDialog = 9002;
constexpr ULONG kOffScreenDialog = 9003;
constexpr ULONG kAlignmentDialog = 9004;
constexpr ULONG kInnerFrameDialog = 9005;
constexpr ULONG kSequenceDialog = 9006;
constexpr ULONG kLinesDialog = 9007;
constexpr ULONG kMissingDialog = 9099;
// The result of a dialog that the guard in Run had to end. It differs from the results the tests
// compare with, so a timeout shows up as a wrong value.
constexpr ULONG kTimedOut = 0xDEAD;

// The ids run on from 101, so kSecond is 102 and kPlain is 106. They follow the order of the
// controls in ButtonItems.
enum : USHORT { kFirst = 101, kSecond, kThird, kHidden, kOther, kPlain };

// The frame has to be item 0 of a template, with its controls after it. Position and size are in
// dialog units, and the lower-left corner is the origin.
TemplateItem Frame(SHORT x, SHORT y, SHORT cx, SHORT cy) {
    TemplateItem frame = Control(1, "Test dialog", FS_DLGBORDER | WS_CLIPSIBLINGS, x, y, cx, cy, 42);
    frame.presParams = PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}});
    frame.ctlData = FrameFlags(FCF_TITLEBAR | FCF_SYSMENU);
    return frame;
}

// A label, three push buttons in one group (the second the default), a hidden tab stop, a push
// button alone in a second group, and a window of a program class that takes the focus.
std::vector<TemplateItem> ButtonItems() {
    // WS_GROUP is missing here because it marks the start of a group. Only the items that add it
    // open one: kFirst opens the group that runs to kHidden, and kOther and kPlain each open their
    // own.
    const ULONG button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // Control takes the class as a number, so a class known by name is filled in afterwards
    // through className.
    TemplateItem plain = Control(0, std::nullopt, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 5, 60, 40, 20, kPlain);
    plain.className = kRecorderClass;
    // The order of this list is the tab order and also gives the item index: frame 0, label 1,
    // kFirst 2, kSecond 3. Inserting an item before kSecond would shift the focus item that
    // kFocusItemDialog names by index.
    return {
        Frame(10, 10, 200, 100),
        Control(5, "Label", WS_VISIBLE | SS_TEXT | DT_LEFT, 5, 85, 100, 10, 0xFFFF),
        Control(3, "~First", button | WS_GROUP, 5, 5, 40, 12, kFirst),
        Control(3, "Second", button | BS_DEFAULT, 50, 5, 40, 12, kSecond),
        Control(3, "Third", button, 95, 5, 40, 12, kThird),
        Control(3, "Hidden", WS_TABSTOP | BS_PUSHBUTTON, 140, 5, 40, 12, kHidden),
        Control(3, "Other", button | WS_GROUP, 140, 30, 40, 12, kOther),
        plain,
    };
}

// Fixture for running real modal dialogs. A test sets DialogHandler, passes its steps to Run, and
// checks DialogLog and the values its steps gathered once Run has returned. The handler must store
// the handle in dialog_ at WM_INITDLG, because the steps and the timeout guard both work on that
// member.
class DialogTest : public WinTest {
protected:
    static void SetUpTestSuite() {
        RegisterTemplate(kButtonsDialog, BuildTemplate(ButtonItems()));
        RegisterTemplate(kFocusItemDialog, BuildTemplate(ButtonItems(), 3));  // item 3: the "Second" button
        // Only the frame is replaced, so this dialog differs from kButtonsDialog in nothing but
        // its position, far to the left and far above the screen.
        std::vector<TemplateItem> offScreen = ButtonItems();
        offScreen[0] = Frame(-400, 20000, 200, 100);
        RegisterTemplate(kOffScreenDialog, BuildTemplate(offScreen));
        // Each static is as wide as the dialog, 200 units, so the place of the ink within it shows
        // the horizontal alignment alone. The ids 1, 2 and 3 stand for left, centre and right.
        const ULONG text = WS_VISIBLE | SS_TEXT | DT_VCENTER;
        RegisterTemplate(kAlignmentDialog,
                         BuildTemplate({Frame(10, 10, 200, 100), Control(5, "XX", text | DT_LEFT, 0, 70, 200, 20, 1),
                                        Control(5, "XX", text | DT_CENTER, 0, 40, 200, 20, 2),
                                        Control(5, "XX", text | DT_RIGHT, 0, 10, 200, 20, 3)}));
        // Eight short lines, each narrower than the static but all of them together far wider.
        RegisterTemplate(kLinesDialog,
                         BuildTemplate({Frame(10, 10, 200, 100),
                                        Control(5, "Key 1\nKey 2\nKey 3\nKey 4\nKey 5\nKey 6\nKey 7\nKey 8",
                                                WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP, 0, 5, 40, 90, 1)}));
        // The recorder window comes before the button so that it is the first tab stop and gets
        // the initial focus, which the sequence test then sees move to the button.
        TemplateItem recorder = Control(0, std::nullopt, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 5, 60, 40, 20, kPlain);
        recorder.className = kRecorderClass;
        // With the id DID_OK, the command of this button ends the dialog with DID_OK when the
        // procedure leaves it to WinDefDlgProc.
        TemplateItem ok = Control(3, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 40, 12, DID_OK);
        RegisterTemplate(kSequenceDialog, BuildTemplate({Frame(10, 10, 200, 100), recorder, ok}));
        // A frame among the controls whose control data is the template's last byte.
        TemplateItem innerFrame = Control(1, "Inner", WS_VISIBLE, 5, 5, 50, 30, kPlain);
        // One byte is less than the frame flags that the outer frames carry, so reading a full set
        // of flags here would run beyond the template. The item must stay last for that to hold.
        innerFrame.ctlData = std::vector<BYTE>{0x01};
        RegisterTemplate(kInnerFrameDialog, BuildTemplate({Frame(10, 10, 200, 100), innerFrame}));
    }

    void SetUp() override {
        WinTest::SetUp();
        // The log and the handler outlive a single test. An old handler would still refer to local
        // variables of the test that set it, so both are reset before any window is made.
        DialogLog().clear();
        DialogHandler() = nullptr;
        owner_ = CreateTopLevel(300, 200);
    }

    // DialogProc is a plain function with no fixture pointer, so the recorder it reports to has to
    // be static. It is built on first use and shared by the tests of this fixture.
    static MessageRecorder& DialogRecorder() {
        static MessageRecorder recorder;
        return recorder;
    }
    static std::vector<Received>& DialogLog() { return DialogRecorder().log; }
    static MessageRecorder::Handling& DialogHandler() { return DialogRecorder().handling; }

    // Only four messages go into the log, but the handler is offered the others too, which
    // DialogLifeAsASequence relies on for WM_SIZE and WM_SHOW. A handler that returns true
    // supplies the result itself; otherwise WinDefDlgProc acts, and that is what turns a command
    // into the end of the dialog.
    static MRESULT DialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        const bool fRecord = msg == WM_INITDLG || msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_DESTROY;
        MRESULT result;
        if (DialogRecorder().Receive(hwnd, msg, mp1, mp2, fRecord, &result)) return result;
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }

    // Runs the dialog; `steps` run inside its loop, each with the dialog window's handle.
    // The dialog is owned by owner_ unless another owner (HWND_DESKTOP for none) is given.
    ULONG Run(ULONG id, std::vector<std::function<void(HWND)>> steps, std::optional<HWND> owner = {}) {
        std::vector<std::function<void()>> queued;
        // The lambda captures the fixture and reads dialog_ when the step runs. Copying the handle
        // here would pass on a stale one, since the new dialog does not exist yet.
        for (auto& step : steps) queued.push_back([this, step] { step(dialog_); });
        // The steps must be queued before WinDlgBox is called, because that call returns only when
        // the dialog has ended.
        RunWhenIdle(std::move(queued));
        // A dialog that the steps fail to end is ended here, so that the test fails instead of hanging.
        QTimer guard;
        // The timer is local, so it is gone as soon as Run returns and cannot dismiss a dialog
        // that a later call opens.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { WinDismissDlg(dialog_, kTimedOut); });
        guard.start(5000);
        // An omitted owner means owner_, while HWND_DESKTOP passed explicitly is kept as given.
        // The address of createParams_ arrives as the second parameter of WM_INITDLG, where a test
        // can recognise it.
        return WinDlgBox(HWND_DESKTOP, owner.value_or(owner_), DialogProc, NULLHANDLE, id, &createParams_);
    }

    // The dialog handle is known from WM_INITDLG on.
    void SetUpDialogHandle() {
        // Returning false lets WinDefDlgProc process the message as usual. The assignment replaces
        // whatever handler was set before, so a test that needs its own must store dialog_ there
        // itself.
        DialogHandler() = [this](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
            if (msg == WM_INITDLG) dialog_ = hwnd;
            return false;
        };
    }

    static HWND Item(HWND hwndDlg, USHORT id) { return WinWindowFromID(hwndDlg, id); }
    // Ids can be compared with the template's constants, while window handles change with each
    // dialog that is created.
    static USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

    HWND owner_ = NULLHANDLE;
    // The value stays after the dialog is destroyed, so tests can ask whether the window is gone
    // and match log entries against it.
    HWND dialog_ = NULLHANDLE;
    int createParams_ = 0;
};

TEST_F(DialogTest, InitDlgBeforeShowingThenAModalLoopUntilDismissed) {
    // Each flag starts with the opposite of the value expected below. If the handler or the step
    // did not run, the test would fail rather than pass by accident.
    bool visibleAtInit = true;
    bool ownerEnabledAtInit = false;
    HWND firstButton = NULLHANDLE;
    DialogHandler() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_INITDLG) {
            dialog_ = hwnd;
            firstButton = Item(hwnd, kFirst);
            visibleAtInit = WinIsWindowVisible(hwnd);
            ownerEnabledAtInit = WinIsWindowEnabled(owner_);
        }
        return false;
    };
    bool ownerEnabledInLoop = true, visibleInLoop = false;
    USHORT focusInLoop = 0;
    ULONG result = Run(kButtonsDialog, {[&](HWND hwnd) {
                           ownerEnabledInLoop = WinIsWindowEnabled(owner_);
                           visibleInLoop = WinIsWindowVisible(hwnd);
                           focusInLoop = FocusId();
                           WinDismissDlg(hwnd, 1234);
                       }});
    EXPECT_EQ(result, 1234u);
    EXPECT_FALSE(visibleAtInit);
    EXPECT_TRUE(ownerEnabledAtInit);
    EXPECT_FALSE(ownerEnabledInLoop);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_EQ(focusInLoop, kFirst) << "the first tab stop takes the focus";
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
    EXPECT_FALSE(WinIsWindow(hab_, dialog_));
    ASSERT_NE(firstButton, NULLHANDLE);
    // The whole log is compared, so a stray WM_COMMAND or WM_CLOSE would fail the test:
    // WinDismissDlg ends the dialog without either. WM_INITDLG names the control due to receive
    // the focus and carries the creation parameter, narrowed to ULONG as the log holds it.
    std::vector<Received> expected = {
        {dialog_, WM_INITDLG, firstButton, static_cast<ULONG>(reinterpret_cast<uintptr_t>(&createParams_))},
        {dialog_, WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(DialogLog(), expected);
}

TEST_F(DialogTest, FocusFromTheTemplateOrFromTheDialogProcedure) {
    SetUpDialogHandle();
    USHORT templateFocus = 0;
    ULONG initFocusId = 0;
    // This replaces the handler installed by SetUpDialogHandle and therefore repeats its storing
    // of dialog_.
    DialogHandler() = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
        if (msg == WM_INITDLG) {
            dialog_ = hwnd;
            initFocusId = WinQueryWindowUShort(HWNDFROMMP(mp1), QWS_ID);
        }
        return false;
    };
    Run(kFocusItemDialog, {[&](HWND hwnd) {
            templateFocus = FocusId();
            WinDismissDlg(hwnd, 0);
        }});
    EXPECT_EQ(initFocusId, kSecond);
    EXPECT_EQ(templateFocus, kSecond);

    USHORT ownFocus = 0;
    DialogHandler() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT* result) {
        if (msg != WM_INITDLG) return false;
        dialog_ = hwnd;
        WinSetFocus(HWND_DESKTOP, Item(hwnd, kOther));
        *result = MRFROMLONG(TRUE);
        return true;
    };
    Run(kButtonsDialog, {[&](HWND hwnd) {
            ownFocus = FocusId();
            WinDismissDlg(hwnd, 0);
        }});
    EXPECT_EQ(ownFocus, kOther) << "WM_INITDLG answered TRUE: the procedure set the focus";
}

TEST_F(DialogTest, EnterEscapeAndCloseBecomeCommands) {
    struct Case {
        const char* name;
        USHORT focus;
        std::function<void(HWND)> act;
        std::vector<std::pair<ULONG, ULONG>> expected;  // (msg, mp1) of WM_CLOSE / WM_COMMAND
        ULONG expectedMp2;
    };
    // The key goes to whichever window has the focus, so the dialog handle is ignored. The step
    // before it in Run puts the focus where the case wants it.
    auto key = [](Qt::Key k) { return [k](HWND) { PressKey(k); }; };
    // Closing the Qt widget takes the path of a close request from outside the dialog, so the
    // WM_CLOSE in the log is produced by the window layer and not by the test.
    auto closeFromWindowManager = [](HWND hwnd) { platform::win::FindWindow(hwnd)->widget->close(); };
    // The low half of the second parameter is the source of the command, the high half tells
    // whether the mouse caused it. FALSE is expected here because these commands come from keys or
    // from closing.
    const ULONG pushed = MAKEULONG(CMDSRC_PUSHBUTTON, FALSE);
    const ULONG other = MAKEULONG(CMDSRC_OTHER, FALSE);
    const Case cases[] = {
        {"Enter in a window that is no button: the default button",
         kPlain,
         key(Qt::Key_Return),
         {{WM_COMMAND, kSecond}},
         pushed},
        {"keypad Enter likewise", kPlain, key(Qt::Key_Enter), {{WM_COMMAND, kSecond}}, pushed},
        {"Enter on a push button: that button", kThird, key(Qt::Key_Return), {{WM_COMMAND, kThird}}, pushed},
        {"Escape: DID_CANCEL", kFirst, key(Qt::Key_Escape), {{WM_COMMAND, DID_CANCEL}}, other},
        {"Close: WM_CLOSE, whose default is DID_CANCEL",
         kFirst,
         closeFromWindowManager,
         {{WM_CLOSE, 0}, {WM_COMMAND, DID_CANCEL}},
         other},
    };
    for (const Case& c : cases) {
        DialogLog().clear();
        SetUpDialogHandle();
        // WinDefDlgProc ends the dialog with the value of a command the procedure leaves to it.
        ULONG result = Run(kButtonsDialog, {[&](HWND hwnd) { WinSetFocus(HWND_DESKTOP, Item(hwnd, c.focus)); }, c.act});
        std::vector<std::pair<ULONG, ULONG>> seen;
        ULONG mp2 = 0;
        for (const Received& r : DialogLog()) {
            if (r.msg != WM_CLOSE && r.msg != WM_COMMAND) continue;
            seen.emplace_back(r.msg, r.mp1);
            if (r.msg == WM_COMMAND) mp2 = r.mp2;
        }
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(mp2, c.expectedMp2) << c.name;
        // The last expected entry is the command, and its id is the dialog's result. For Close the
        // list is WM_CLOSE with 0, then WM_COMMAND with DID_CANCEL, so DID_CANCEL is compared.
        EXPECT_EQ(result, c.expected.back().second) << c.name;
    }
}

TEST_F(DialogTest, ButtonsPostTheirCommandForMouseSpaceAndMnemonic) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        ULONG expectedMp2;
    };
    const Case cases[] = {
        {"mouse click",
         [](HWND hwnd) {
             Click(Item(hwnd, kFirst), POINTL{4, 4});
         },
         MAKEULONG(CMDSRC_PUSHBUTTON, TRUE)},
        {"Space on the focused button",
         [](HWND hwnd) {
             WinSetFocus(HWND_DESKTOP, Item(hwnd, kFirst));
             PressKey(Qt::Key_Space);
         },
         MAKEULONG(CMDSRC_PUSHBUTTON, FALSE)},
        {"Alt and the mnemonic of ~First",
         [](HWND hwnd) {
             // The focus is put on another button, so the command for kFirst can only come from
             // the mnemonic and not from the focus.
             WinSetFocus(HWND_DESKTOP, Item(hwnd, kThird));
             PressKey(Qt::Key_F, Qt::AltModifier);
         },
         MAKEULONG(CMDSRC_PUSHBUTTON, FALSE)},
    };
    for (const Case& c : cases) {
        DialogLog().clear();
        SetUpDialogHandle();
        EXPECT_EQ(Run(kButtonsDialog, {c.act}), kFirst) << c.name;
        std::vector<Received> commands;
        for (const Received& r : DialogLog())
            if (r.msg == WM_COMMAND) commands.push_back(r);
        // Exactly one command is allowed, so a button that reported both the press and the release
        // would fail. The assertion also protects the access to the first element below.
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].mp1, kFirst) << c.name;
        EXPECT_EQ(commands[0].mp2, c.expectedMp2) << c.name;
    }
}

TEST_F(DialogTest, TabBacktabAndArrowsMoveTheFocus) {
    struct Case {
        USHORT from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        USHORT to;
    };
    // Tab goes through 101, 102, 103, 105, 106 and round again, leaving out the hidden 104. Arrows
    // stay within a group, so from 103 the right arrow returns to 101 while Tab goes on to 105.
    const Case cases[] = {
        {kFirst, Qt::Key_Tab, {}, kSecond},
        {kThird, Qt::Key_Tab, {}, kOther},  // past the hidden tab stop
        {kPlain, Qt::Key_Tab, {}, kFirst},  // wraps round
        {kFirst, Qt::Key_Backtab, Qt::ShiftModifier, kPlain},
        {kOther, Qt::Key_Backtab, Qt::ShiftModifier, kThird},
        {kFirst, Qt::Key_Right, {}, kSecond},
        {kSecond, Qt::Key_Down, {}, kThird},
        {kThird, Qt::Key_Right, {}, kFirst},  // wraps within the group, past the hidden button
        {kFirst, Qt::Key_Left, {}, kThird},
        {kSecond, Qt::Key_Up, {}, kFirst},
        {kOther, Qt::Key_Right, {}, kOther},  // alone in its group
    };
    std::vector<USHORT> reached;
    std::vector<std::function<void(HWND)>> steps;
    // Each case adds two steps, one that presses the key and one that reads the focus afterwards.
    // The 11 cases give 22 steps plus the dismissal, and one dialog serves them, since each case
    // first sets its own starting focus.
    for (const Case& c : cases) {
        steps.push_back([c](HWND hwnd) {
            WinSetFocus(HWND_DESKTOP, Item(hwnd, c.from));
            PressKey(c.key, c.modifiers);
        });
        steps.push_back([&reached](HWND) { reached.push_back(FocusId()); });
    }
    steps.push_back([](HWND hwnd) { WinDismissDlg(hwnd, 0); });
    SetUpDialogHandle();
    Run(kButtonsDialog, steps);
    // The sizes must agree before the loop below uses the same index for both lists.
    ASSERT_EQ(reached.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reached[i], cases[i].to) << "case " << i << " from " << cases[i].from;
}

TEST_F(DialogTest, AnOwnerDisabledBeforehandStaysDisabled) {
    SetUpDialogHandle();
    // The owner is disabled before the dialog starts. The dialog has to restore the state it
    // found, and simply enabling the owner at the end would fail here.
    WinEnableWindow(owner_, FALSE);
    EXPECT_EQ(Run(kButtonsDialog, {[](HWND hwnd) { WinDismissDlg(hwnd, 5); }}), 5u);
    EXPECT_FALSE(WinIsWindowEnabled(owner_));
}

TEST_F(DialogTest, MissingTemplateGivesDidErrorAndNoWindow) {
    // Counted after SetUp has made the owner, so an equal count afterwards means that the failed
    // call left no window behind.
    size_t before = platform::win::testing::LiveWindows();
    // WinDlgBox is called directly and not through Run, because no modal loop is expected that
    // could carry out queued steps.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner_, DialogProc, NULLHANDLE, kMissingDialog, nullptr), ULONG{DID_ERROR});
    EXPECT_TRUE(DialogLog().empty());
    EXPECT_EQ(platform::win::testing::LiveWindows(), before);
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
}

TEST_F(DialogTest, QuitInsideTheLoopEndsTheDialogAndStaysQueued) {
    SetUpDialogHandle();
    // A null window handle puts the message in the queue itself and not in a window's procedure,
    // so the modal loop is what meets WM_QUIT.
    ULONG result = Run(kButtonsDialog, {[](HWND) { WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr); }});
    EXPECT_EQ(result, ULONG{DID_ERROR});
    EXPECT_TRUE(IsQuitQueued()) << "the program's own loop must end as well";
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
    EXPECT_FALSE(WinIsWindow(hab_, dialog_));
}

// A dialog without an owner stands where its template says, in dialog units; one that would not
// lie inside the work area there goes to its middle. An owned one opens centred over its owner,
// wherever that was moved, and never reaches past the work area.
TEST_F(DialogTest, TemplatePositionsInDialogUnitsAndDialogsCentredOverTheirOwner) {
    SetUpDialogHandle();
    RECTL dialogRect{}, buttonRect{};
    POINTL dialogAt{}, buttonAt{};
    // Two pairs of position and size from the template: the frame at 10,10 with 200 by 100, then
    // kSecond at 50,5 with 40 by 12. They start in dialog units.
    POINTL expected[4] = {{10, 10}, {200, 100}, {50, 5}, {40, 12}};
    auto measure = [&](HWND hwnd) {
        // The conversion to pels overwrites the array. Its values are therefore right only after
        // the first run; later runs convert them again, and the checks after those runs must not
        // use them.
        WinMapDlgPoints(hwnd, expected, 4, TRUE);
        WinQueryWindowRect(hwnd, &dialogRect);
        WinQueryWindowRect(Item(hwnd, kSecond), &buttonRect);
        const platform::win::Window* window = platform::win::FindWindow(hwnd);
        const platform::win::Window* button = platform::win::FindWindow(Item(hwnd, kSecond));
        dialogAt = POINTL{window->x, window->y};
        buttonAt = POINTL{button->x, button->y};
        WinDismissDlg(hwnd, 0);
    };
    // HWND_DESKTOP as the owner makes the dialog ownerless, so its template position counts.
    Run(kButtonsDialog, {measure}, HWND_DESKTOP);
    EXPECT_EQ(dialogAt.x, expected[0].x);
    EXPECT_EQ(dialogAt.y, expected[0].y);
    EXPECT_EQ(dialogRect.xRight, expected[1].x);
    EXPECT_EQ(dialogRect.yTop, expected[1].y);
    EXPECT_EQ(buttonAt.x, expected[2].x) << "controls count from the dialog window's lower-left corner";
    EXPECT_EQ(buttonAt.y, expected[2].y);
    EXPECT_EQ(buttonRect.xRight, expected[3].x);
    EXPECT_EQ(buttonRect.yTop, expected[3].y);

    RECTL area = platform::win::WorkArea();
    Run(kOffScreenDialog, {measure}, HWND_DESKTOP);
    EXPECT_EQ(dialogAt.x + dialogRect.xRight / 2, (area.xLeft + area.xRight) / 2);

    // With the owner at 100,80 and a size of 400 by 300, the dialog's centre must be 300,230; at
    // 140,20 it must be 340,170. Both templates have to give the same centre, which shows that an
    // owned dialog disregards its template position.
    for (POINTL ownerAt : {POINTL{100, 80}, POINTL{140, 20}}) {
        WinSetWindowPos(owner_, NULLHANDLE, ownerAt.x, ownerAt.y, 400, 300, SWP_MOVE | SWP_SIZE);
        for (ULONG id : {kButtonsDialog, kOffScreenDialog}) {
            Run(id, {measure});
            EXPECT_EQ(dialogAt.x + dialogRect.xRight / 2, ownerAt.x + 400 / 2);
            EXPECT_EQ(dialogAt.y + dialogRect.yTop / 2, ownerAt.y + 300 / 2);
        }
    }
    // The owner's centre falls 150 to the right of the work area's right edge and 100 below its
    // bottom edge. A dialog centred there would stick out on both sides, so it must be moved back
    // until it touches each edge.
    WinSetWindowPos(owner_, NULLHANDLE, area.xRight - 50, area.yBottom - 250, 400, 300, SWP_MOVE | SWP_SIZE);
    Run(kButtonsDialog, {measure});
    EXPECT_EQ(dialogAt.x + dialogRect.xRight, area.xRight) << "kept inside the work area";
    EXPECT_EQ(dialogAt.y, area.yBottom);
}

TEST_F(DialogTest, DialogItemTextAndMessages) {
    SetUpDialogHandle();
    char text[16] = {};
    ULONG length = 0;
    ULONG code = 0;
    BOOL missing = TRUE;
    Run(kButtonsDialog, {[&](HWND hwnd) {
            WinSetDlgItemText(hwnd, kThird, "Drei\xE4");  // Latin-1 bytes come back as given
            // The returned length leaves out the terminating zero: four letters and one byte above
            // ASCII make 5.
            length = WinQueryDlgItemText(hwnd, kThird, sizeof text, text);
            code = LONGFROMMR(WinSendDlgItemMsg(hwnd, kSecond, WM_QUERYDLGCODE, nullptr, nullptr));
            // No control has the id 777. The variable starts as TRUE so that only a call that
            // reports failure satisfies the check.
            missing = WinSetDlgItemText(hwnd, 777, "x");
            WinDismissDlg(hwnd, 0);
        }});
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(text, "Drei\xE4");
    using namespace platform::win;
    EXPECT_EQ(code, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT);
    EXPECT_FALSE(missing);
}

TEST_F(DialogTest, ControlDataIsNotReadPastTheTemplate) {
    SetUpDialogHandle();
    HWND innerFrame = NULLHANDLE;
    // What is tested is that the dialog can be created at all from the short control data, and
    // that the inner frame is among its controls.
    Run(kInnerFrameDialog, {[&](HWND hwnd) {
            innerFrame = Item(hwnd, kPlain);
            WinDismissDlg(hwnd, 0);
        }});
    EXPECT_NE(innerFrame, NULLHANDLE);
}

// Columns of a static's own image that hold a pel much darker than the dialog background.
std::vector<LONG> InkColumns(const Pels& pels) {
    std::vector<LONG> columns;
    for (LONG x = 0; x < pels.cx; ++x)
        for (LONG y = 0; y < pels.cy; ++y)
            if (uint32_t pel = pels.At(x, y); (pel >> 16) + ((pel >> 8) & 0xFF) + (pel & 0xFF) < 300) {
                // One dark pel is enough, and leaving the inner loop keeps a column from being
                // listed twice. The columns come out in ascending order, so front and back are the
                // edges of the text.
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST_F(DialogTest, BackgroundAndStaticTextAlignmentInPels) {
    SetUpDialogHandle();
    Pels background, left, centre, right;
    Run(kAlignmentDialog, {[&](HWND hwnd) {
            // The images are taken inside the loop, while the windows still exist; the Pels copies
            // are examined after the dialog is gone.
            background = GrabBackingImage(hwnd);
            left = GrabWidget(Item(hwnd, 1));
            centre = GrabWidget(Item(hwnd, 2));
            right = GrabWidget(Item(hwnd, 3));
            WinDismissDlg(hwnd, 0);
        }});
    ASSERT_GT(background.cx, 0);
    EXPECT_EQ(background.At(background.cx / 2, background.cy / 2), 0xCCCCCCu);
    EXPECT_EQ(background.At(background.cx - 1, 0), 0xCCCCCCu);
    std::vector<LONG> leftInk = InkColumns(left), centreInk = InkColumns(centre), rightInk = InkColumns(right);
    ASSERT_FALSE(leftInk.empty());
    ASSERT_FALSE(centreInk.empty());
    ASSERT_FALSE(rightInk.empty());
    // The three statics have the same width, so one value serves for all. If it were 300, left ink
    // would begin in columns 0 to 2 and end before 75, centred ink would have its middle within 3
    // of 150, and right ink would begin after 225 and reach beyond 296.
    LONG width = left.cx;
    EXPECT_LT(leftInk.front(), 3);
    EXPECT_LT(leftInk.back(), width / 4);
    EXPECT_NEAR((centreInk.front() + centreInk.back()) / 2, width / 2, 3);
    EXPECT_GT(rightInk.front(), 3 * width / 4);
    EXPECT_GT(rightInk.back(), width - 4);
}

// The bands of rows that hold ink, top to bottom: one for each line of text drawn.
int InkBands(const Pels& pels) {
    int bands = 0;
    // Starting with false makes ink in the very first row open a band.
    bool fInkAbove = false;
    for (LONG y = 0; y < pels.cy; ++y) {
        bool fInk = false;
        for (LONG x = 0; x < pels.cx && !fInk; ++x)
            if (uint32_t pel = pels.At(x, y); (pel >> 16) + ((pel >> 8) & 0xFF) + (pel & 0xFF) < 300) fInk = true;
        // A band is counted at its top row only. Rows of blank, ink, ink, blank, ink give 2. Lines
        // of text must have a blank row between them, since touching lines would count as one.
        if (fInk && !fInkAbove) ++bands;
        fInkAbove = fInk;
    }
    return bands;
}

TEST_F(DialogTest, StaticTextOfSeveralLinesShowsEveryLine) {
    SetUpDialogHandle();
    Pels lines;
    Run(kLinesDialog, {[&](HWND hwnd) {
            lines = GrabWidget(Item(hwnd, 1));
            WinDismissDlg(hwnd, 0);
        }});
    ASSERT_GT(lines.cx, 0);
    // The text has 8 lines. If the static joined them into one run or cut some off, the number of
    // bands would be lower.
    EXPECT_EQ(InkBands(lines), 8);
}

TEST_F(DialogTest, ConstructionTemplateFromTheResources) {
    SetUpDialogHandle();
    char title[64] = {};
    char text[128] = {};
    USHORT focus = 0;
    HWND okButton = NULLHANDLE;
    // This template is not among those SetUpTestSuite registers; its id comes from the program's
    // resource header. The test ties the texts and ids the program relies on to that template.
    Run(IDD_CONSTRUCTION, {[&](HWND hwnd) {
            WinQueryWindowText(hwnd, sizeof title, title);
            WinQueryDlgItemText(hwnd, IDC_CONSTRUCTIONTEXT, sizeof text, text);
            okButton = Item(hwnd, DID_OK);
            focus = FocusId();
            WinDismissDlg(hwnd, TRUE);
        }});
    EXPECT_STREQ(title, "View Icon/Pointer Construction");
    EXPECT_STREQ(text, "Top row is individual bitmap images and bottom row is cumulative effect.");
    EXPECT_NE(okButton, NULLHANDLE);
    EXPECT_EQ(focus, DID_OK) << "the only tab stop takes the focus";
}

// WinDlgBox from creation to its end as the dialog and its first tab stop (a window of a program
// class) hear it: WM_INITDLG after the controls exist and before the dialog shows, the focus once
// it shows, the button's command posted, hiding before destruction. Painting comes whenever Qt
// shows a window and is left out.
TEST_F(DialogTest, DialogLifeAsASequence) {
    Recorder().alsoRecorded = {WM_SHOW, WM_SETFOCUS};
    DialogHandler() = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT*) {
        if (msg == WM_INITDLG) dialog_ = hwnd;
        // The dialog's messages are noted in the recorder that also hears the program-class
        // window. With a single log, the order between the two windows can be checked.
        for (ULONG recorded : {WM_SIZE, WM_INITDLG, WM_SHOW, WM_COMMAND, WM_DESTROY})
            if (msg == recorded) Recorder().Note(hwnd, msg, mp1, mp2);
        return false;
    };
    // Creating the owner in SetUp may already have left entries, so the log is emptied just before
    // the dialog starts.
    Log().clear();
    HWND first = NULLHANDLE, button = NULLHANDLE;
    ULONG result = Run(kSequenceDialog, {[&](HWND hwnd) {
                           first = Item(hwnd, kPlain);
                           button = Item(hwnd, DID_OK);
                           RECTL rcl;
                           WinQueryWindowRect(button, &rcl);
                           // The click is aimed at the middle of the button and takes the focus
                           // away from the recorder window. Its command ends the dialog, so no
                           // step dismisses it.
                           Click(button, POINTL{rcl.xRight / 2, rcl.yTop / 2});
                       }});
    EXPECT_EQ(result, ULONG{DID_OK});
    std::vector<Received> log;
    for (const Received& r : Log())
        if (r.msg != WM_PAINT && r.msg != WM_ERASEBACKGROUND) log.push_back(r);

    const ULONG createParams = static_cast<ULONG>(reinterpret_cast<uintptr_t>(&createParams_));
    // The list is built after Run because it needs the handles gathered during the dialog. Entries
    // marked kParams also compare both parameters, and the kOptional one may be absent. The second
    // WM_SETFOCUS names the button as the window gaining the focus.
    const std::vector<Expected> expected = {
        {dialog_, WM_SIZE, kSent},
        {first, WM_CREATE, kSent},
        {first, WM_SIZE, kSent},
        {dialog_, WM_INITDLG, kSent | kParams, first, createParams},
        // The frame lays itself out again once the window manager's border is known.
        {dialog_, WM_SIZE, kSent | kOptional},
        {dialog_, WM_SHOW, kSent | kParams, TRUE, 0},
        {first, WM_SETFOCUS, kSent | kParams, 0, TRUE},
        {first, WM_SETFOCUS, kSent | kParams, button, FALSE},
        {dialog_, WM_COMMAND, kPosted | kParams, DID_OK, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE)},
        {dialog_, WM_SHOW, kSent | kParams, FALSE, 0},
        {dialog_, WM_DESTROY, kSent},
        {first, WM_DESTROY, kSent},
    };
    EXPECT_TRUE(MatchesSequence(log, expected));
}

}  // namespace
}  // namespace wintest
