// The list box and the combo box through their messages and through real input on the offscreen
// platform: sorted insertion and indexes, short buffers, bytes that come back unchanged, the
// selection, and the owner's notifications from clicks, double-clicks and keys.
#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <string>

#include "support/pm_session.h"
#include "win/window.h"

namespace wintest {
namespace {

using platform::win::testing::Click;
using platform::win::testing::DoubleClick;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;
using platform::win::testing::TypeText;

// WM_CONTROL carries this id in the low half of mp1, which tells the list's notices from the combo
// box's when a test creates both.
constexpr USHORT kIdList = 1156;
constexpr USHORT kIdCombo = 1155;

// One WM_CONTROL message as the owner received it. The defaulted comparison covers all three
// fields, so a notice with the right code but from the wrong window does not match.
struct Notice {
    USHORT id;
    USHORT code;
    HWND hwnd;
    bool operator==(const Notice&) const = default;
};

// gtest prints a Notice through this operator when an expectation fails. std::hex stays set on a
// stream, so std::dec has to follow the handle or later numbers in the same message would come out
// in hex.
std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{id " << n.id << ", code " << n.code << ", hwnd " << std::hex << n.hwnd << std::dec << "}";
}

// Fixture whose owner window records each control notice in notices_, in order of arrival. The
// helpers below talk to a control through messages, as a program would, or reach the Qt widget
// behind it, so that a test can check that both sides agree.
class ListTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        owner_ = CreateTopLevel(320, 240);
        Handler() = [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) {
            if (msg != WM_CONTROL) return false;
            Notice notice{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), HWNDFROMMP(mp2)};
            // Recorded before onNotice_ runs: a reaction may send messages that bring further
            // notices, and those must come after the one that caused them.
            notices_.push_back(notice);
            if (onNotice_) onNotice_(notice);
            *result = nullptr;
            return true;
        };
    }

    // In PM coordinates, whose origin is at the bottom left, the list covers y 10 to 160 of the
    // owner. Pending events run first, so that the caller gets a window that is already shown and
    // laid out.
    HWND CreateList(ULONG style = 0) {
        HWND hwnd = WinCreateWindow(owner_, WC_LISTBOX, "", WS_VISIBLE | style, 10, 10, 200, 150, owner_, HWND_TOP,
                                    kIdList, nullptr, nullptr);
        RunUntilIdle();
        return hwnd;
    }

    // The height of 170 includes the room for the dropped-down list. The rectangle covers y 60 to
    // 230 and so overlaps that of CreateList between 60 and 160.
    HWND CreateCombo() {
        HWND hwnd = WinCreateWindow(owner_, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 60, 200, 170, owner_,
                                    HWND_TOP, kIdCombo, nullptr, nullptr);
        RunUntilIdle();
        return hwnd;
    }

    // Returns the new item's index or LIT_ERROR; `where` is an index, LIT_END or a sort order.
    // Only a pointer is sent, without a length, so an item cannot contain a NUL byte.
    static LONG Insert(HWND hwnd, LONG where, const std::string& text) {
        return LONGFROMMR(WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(where), const_cast<char*>(text.c_str())));
    }
    static LONG Count(HWND hwnd) { return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, nullptr, nullptr)); }
    // LIT_FIRST asks for the first selected item; the answer is LIT_NONE when nothing is selected.
    static LONG Selection(HWND hwnd) {
        return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    }
    static BOOL Select(HWND hwnd, LONG index, BOOL select) {
        return LONGFROMMR(WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(select)));
    }
    // The buffer's size travels in the high half of mp1. 260 bytes hold the longest item used
    // here, 255 bytes, with its terminator. The returned length must not count that terminator,
    // hence the check against strlen.
    static std::string Text(HWND hwnd, LONG index) {
        char buffer[260];
        LONG n = LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof buffer), buffer));
        EXPECT_EQ(n, static_cast<LONG>(std::strlen(buffer)));
        return buffer;
    }
    // Reads through messages and not through the view's model, so it gives the control's own
    // contents even while drawing is off and the view lags behind.
    static std::vector<std::string> Items(HWND hwnd) {
        std::vector<std::string> out;
        for (LONG i = 0; i < Count(hwnd); ++i) out.push_back(Text(hwnd, i));
        return out;
    }

    // The handle must belong to an existing window, since the result of the lookup is dereferenced
    // unchecked.
    static QWidget* Widget(HWND hwnd) { return platform::win::FindWindow(hwnd)->widget; }
    static QListView* View(HWND hwnd) { return qobject_cast<QListView*>(Widget(hwnd)); }
    // For a list box the window's widget is the QListView itself; for a combo box it is a
    // container, and the QComboBox is a child of it. View() therefore gives null for a combo box.
    static QComboBox* Combo(HWND hwnd) { return Widget(hwnd)->findChild<QComboBox*>(); }

    // The middle of an item's row, in the list box's PM coordinates.
    static POINTL ItemPoint(HWND hwnd, int row) {
        QListView* view = View(hwnd);
        // visualRect answers in viewport coordinates, so the point is first mapped to the view and
        // then turned into PM coordinates. The rows must be laid out by then, which is why callers
        // run pending events after inserting.
        QRect rect = view->visualRect(view->model()->index(row, 0));
        return platform::win::PointFromQt(*platform::win::FindWindow(hwnd),
                                          view->viewport()->mapTo(view, rect.center()));
    }

    // Returns void because ASSERT_EQ needs it. A failed assertion leaves this helper only, and the
    // calling test goes on.
    void Focus(HWND hwnd) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        RunUntilIdle();
        ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), hwnd);
    }

    HWND owner_ = NULLHANDLE;
    std::vector<Notice> notices_;
    // Optional reaction of the owner, called from inside the WM_CONTROL handler while the control
    // is still in the middle of notifying.
    std::function<void(const Notice&)> onNotice_;
};

TEST_F(ListTest, SortedInsertionReturnsTheNewIndex) {
    HWND list = CreateList();
    struct Step {
        const char* name;
        LONG index;
    };
    const Step steps[] = {
        {"b.ico", 0}, {"A.ico", 0}, {"..", 0}, {"a.ico", 2},  // equal to "A.ico" but for case: behind it
        {"B.ico", 3},                                         // and before "b.ico"
        {"c", 5},     {"a.ico", 3},                           // a duplicate goes behind its equal
        {"", 0},
    };
    // Each step builds on the ones before. After four of them the list is "..", "A.ico", "a.ico",
    // "b.ico", so "B.ico" lands at 3 and "c" at 5, the count at that moment.
    for (const Step& step : steps) EXPECT_EQ(Insert(list, LIT_SORTASCENDING, step.name), step.index) << step.name;
    EXPECT_EQ(Items(list), (std::vector<std::string>{"", "..", "A.ico", "a.ico", "a.ico", "B.ico", "b.ico", "c"}));
    EXPECT_EQ(View(list)->model()->rowCount(), 8);
    EXPECT_EQ(View(list)->model()->index(2, 0).data().toString(), "A.ico");
}

TEST_F(ListTest, InsertionAtTheEndAndAtAnIndex) {
    HWND list = CreateList();
    EXPECT_EQ(Insert(list, LIT_END, "x"), 0);
    EXPECT_EQ(Insert(list, LIT_END, "y"), 1);
    EXPECT_EQ(Insert(list, 1, "m"), 1);
    EXPECT_EQ(Insert(list, 3, "z"), 3);  // the count itself is the end
    EXPECT_EQ(Insert(list, 0, "a"), 0);
    // With five items, 5 would still be the end; 6 is refused and leaves the list as it was, and
    // so does the null text below.
    EXPECT_EQ(Insert(list, 6, "beyond"), LIT_ERROR);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), nullptr)), LIT_ERROR);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "x", "m", "y", "z"}));
    // The answer to a deletion is the number of items left: five less one.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(2), nullptr)), 4);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "x", "y", "z"}));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_DELETEALL, nullptr, nullptr)), TRUE);
    EXPECT_EQ(Count(list), 0);
    EXPECT_EQ(View(list)->model()->rowCount(), 0);
    EXPECT_EQ(Insert(list, LIT_SORTASCENDING, "again"), 0);
}

TEST_F(ListTest, ItemTextIntoShortBuffers) {
    HWND list = CreateList();
    Insert(list, LIT_END, "abcdef");
    struct Case {
        LONG index;
        USHORT cb;
        LONG result;
        const char* text;  // nullptr: the buffer is not touched
    };
    // cb counts the terminator: 7 bytes take all of "abcdef", 6 bytes take "abcde" and return 5.
    // One byte has room for the terminator alone, and none means no write at all. A bad index
    // still stores an empty string and returns 0.
    const Case cases[] = {
        {0, 260, 6, "abcdef"}, {0, 7, 6, "abcdef"}, {0, 6, 5, "abcde"}, {0, 4, 3, "abc"},
        {0, 1, 0, ""},         {0, 0, 0, nullptr},  {1, 260, 0, ""},    {LIT_NONE, 260, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[260];
        // The fill makes each byte that was not written recognisable afterwards.
        std::memset(buffer, '#', sizeof buffer);
        LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(c.index, c.cb), buffer));
        EXPECT_EQ(n, c.result) << c.index << "/" << c.cb;
        if (c.text)
            EXPECT_STREQ(buffer, c.text);
        else
            EXPECT_EQ(buffer[0], '#');
        // Skipped for cb 260, where buffer[cb] would lie outside the array.
        if (c.cb < sizeof buffer) {
            EXPECT_EQ(buffer[c.cb], '#') << "wrote past " << c.cb;
        }
    }
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0), nullptr)), 6);
    // Unlike the text query, which returns 0 for a bad index, the length query reports an error,
    // so an empty item and a missing one can be told apart.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1), nullptr)), LIT_ERROR);
}

// Whatever the encoding, the bytes that go in come back; only the display decodes them.
TEST_F(ListTest, BytesInEqualBytesOut) {
    HWND list = CreateList();
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "e" would become part of \x9F.
    const std::string utf8 =
        "Gr\xC3\xBC\xC3\x9F"
        "e.ico";
    const std::string latin1 = "caf\xE9.ptr";
    const std::string invalid = "\xC3\x28\xFF\xFE";
    const std::string longest(255, '\xA0');
    for (const std::string& name : {utf8, latin1, invalid, longest}) {
        LONG index = Insert(list, LIT_SORTASCENDING, name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Text(list, index), name);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), nullptr)),
                  static_cast<LONG>(name.size()));
    }
    // Letters compare without case and bytes above 0x7F by value: 'c' comes before 'g', then 0xA0,
    // then 0xC3.
    EXPECT_EQ(Items(list), (std::vector<std::string>{latin1, utf8, longest, invalid}));
    QAbstractItemModel* model = View(list)->model();
    // Bytes that are valid UTF-8 are shown as such. The others, here an 0xE9 followed by a dot,
    // fall back to Latin-1, one character for each byte.
    EXPECT_EQ(model->index(0, 0).data().toString(), QString::fromLatin1(latin1.data(), latin1.size()));
    EXPECT_EQ(model->index(1, 0).data().toString(), QString::fromUtf8(utf8.data(), utf8.size()));
    EXPECT_EQ(model->index(3, 0).data().toString(), QString::fromLatin1(invalid.data(), invalid.size()));
}

TEST_F(ListTest, SelectionByMessage) {
    HWND list = CreateList();
    for (const char* name : {"a", "b", "c"}) Insert(list, LIT_END, name);
    EXPECT_EQ(Selection(list), LIT_NONE);
    EXPECT_EQ(Select(list, 1, TRUE), TRUE);
    EXPECT_EQ(Selection(list), 1);
    EXPECT_EQ(Select(list, 3, TRUE), FALSE);  // beyond the end: nothing changes
    EXPECT_EQ(Selection(list), 1);
    // The selection stays with its item when items come and go before it.
    Insert(list, 0, "first");
    // An insertion at 0 moves the selected "b" from index 1 to 2, and the deletion below moves it
    // back.
    EXPECT_EQ(Selection(list), 2);
    WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
    EXPECT_EQ(Selection(list), 1);
    // Qt keeps a selection of its own, which has to follow the one that the messages report.
    EXPECT_TRUE(View(list)->selectionModel()->isSelected(View(list)->model()->index(1, 0)));
    EXPECT_EQ(Select(list, LIT_NONE, FALSE), TRUE);
    EXPECT_EQ(Selection(list), LIT_NONE);
    EXPECT_TRUE(View(list)->selectionModel()->selectedIndexes().isEmpty());
    Select(list, 2, TRUE);
    WinSendMsg(list, LM_DELETEALL, nullptr, nullptr);
    EXPECT_EQ(Selection(list), LIT_NONE);
    // Lets queued events run first; a notice still on its way would otherwise escape the check.
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty()) << "the program's own changes are not reported";
}

TEST_F(ListTest, ClickSelectsAndDoubleClickConfirms) {
    HWND list = CreateList();
    for (const char* name : {"..", "icons", "pointers"}) Insert(list, LIT_END, name);
    RunUntilIdle();
    Click(list, ItemPoint(list, 1));
    RunUntilIdle();
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdList, LN_SELECT, list}}));
    EXPECT_EQ(Selection(list), 1);

    notices_.clear();
    DoubleClick(list, ItemPoint(list, 2));
    RunUntilIdle();
    // The first press selects the row and the second click confirms it. The order matters, because
    // an owner that handles LN_ENTER asks for the selection.
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdList, LN_SELECT, list}, {kIdList, LN_ENTER, list}}));
    EXPECT_EQ(Selection(list), 2);

    // Below the last item there is nothing to select or confirm.
    notices_.clear();
    // PM's y grows upwards, so y 5 is near the bottom edge, below the three short rows.
    DoubleClick(list, POINTL{20, 5});
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(Selection(list), 2);
}

// The owner refills the list while it handles the confirmation, as a directory list does.
TEST_F(ListTest, OwnerMayRefillTheListOnEnter) {
    HWND list = CreateList();
    for (const char* name : {"..", "sub"}) Insert(list, LIT_SORTASCENDING, name);
    RunUntilIdle();
    onNotice_ = [&](const Notice& notice) {
        // The double-click brings LN_SELECT first. Refilling on that as well would replace the
        // list before the confirmation arrives.
        if (notice.code != LN_ENTER) return;
        // The text has to be fetched before LM_DELETEALL, which drops the items and the selection
        // with them.
        std::string chosen = Text(list, Selection(list));
        WinSendMsg(list, LM_DELETEALL, nullptr, nullptr);
        for (const std::string& name : {std::string(".."), chosen + "-child"}) Insert(list, LIT_SORTASCENDING, name);
    };
    DoubleClick(list, ItemPoint(list, 1));
    RunUntilIdle();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"..", "sub-child"}));
    // The rest of the mouse event must not select a row of the new contents.
    EXPECT_EQ(Selection(list), LIT_NONE);
    EXPECT_EQ(View(list)->model()->rowCount(), 2);
}

TEST_F(ListTest, KeysMoveTheSelectionEnterConfirmsOthersGoToTheOwner) {
    HWND list = CreateList();
    for (const char* name : {"alpha", "beta", "charlie", "delta"}) Insert(list, LIT_END, name);
    Focus(list);
    notices_.clear();

    PressKey(Qt::Key_Down);
    RunUntilIdle();
    LONG first = Selection(list);
    // Only that something is selected is checked, not which row the first Down reaches.
    EXPECT_GE(first, 0);
    PressKey(Qt::Key_End);
    TypeText("c");
    RunUntilIdle();
    EXPECT_EQ(Selection(list), 2);
    // One for each key: Down, End and the letter, which goes from "delta" round to "charlie".
    EXPECT_EQ(notices_.size(), 3u);
    for (const Notice& n : notices_) EXPECT_EQ(n, (Notice{kIdList, LN_SELECT, list}));

    notices_.clear();
    Log().clear();
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Enter, Qt::KeypadModifier);
    RunUntilIdle();
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdList, LN_ENTER, list}, {kIdList, LN_ENTER, list}}));
    EXPECT_TRUE(Only(WM_CHAR).empty()) << "Enter is the list's";

    notices_.clear();
    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_Escape);
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty());
    std::vector<USHORT> keysDown;
    for (const Received& r : Only(WM_CHAR)) {
        EXPECT_EQ(r.hwnd, owner_);
        // The owner sees press and release of each key; the releases are left out so that each key
        // counts once.
        if (!(LOUSHORT(r.mp1) & KC_KEYUP)) keysDown.push_back(HIUSHORT(r.mp2));
    }
    EXPECT_EQ(keysDown, (std::vector<USHORT>{VK_TAB, VK_ESC}));
    EXPECT_EQ(Selection(list), 2);
}

// Each key selects the item it moves the cursor to, also when the cursor already stands there
// with nothing selected (after a refresh); a letter typed again, however soon, goes to the next
// item that begins with it.
TEST_F(ListTest, MovingKeysSelectWhereTheCursorGoesAndALetterAgainGoesOn) {
    HWND list = CreateList();
    for (const char* name : {"alpha", "shared", "steering", "storage", "tools"}) Insert(list, LIT_END, name);
    Focus(list);
    // The steps depend on each other, since each starts from the cursor that the last one left.
    // Five rows fit on one page, so PageUp goes from 3 to 0. Typing "s" from "tools" wraps to 1,
    // goes on to 2 and 3, and wraps to 1 again.
    const struct {
        std::function<void()> press;
        LONG selected;
    } steps[] = {
        {[] { PressKey(Qt::Key_Home); }, 0},
        {[] { PressKey(Qt::Key_Home); }, 0},
        {[] { PressKey(Qt::Key_End); }, 4},
        {[] { PressKey(Qt::Key_End); }, 4},
        {[] { PressKey(Qt::Key_Up); }, 3},
        {[] { PressKey(Qt::Key_PageUp); }, 0},
        {[] { PressKey(Qt::Key_PageDown); }, 4},
        {[] { TypeText("s"); }, 1},
        {[] { TypeText("s"); }, 2},
        {[] { TypeText("s"); }, 3},
        {[] { TypeText("s"); }, 1},
        // No item begins with "sssst": the "t" begins again.
        {[] { TypeText("t"); }, 4},
    };
    for (size_t i = 0; i < std::size(steps); i++) {
        // Every step starts from a list whose cursor is on the selected item but nothing is
        // selected, as after the owner refilled it.
        if (i == 1 || i == 3) {
            // This takes away the selection but not the cursor, which already stands on 0 or 4.
            // The repeated Home or End then moves nothing and still has to select.
            Select(list, LIT_NONE, FALSE);
            RunUntilIdle();
            ASSERT_EQ(Selection(list), LIT_NONE);
        }
        notices_.clear();
        steps[i].press();
        RunUntilIdle();
        EXPECT_EQ(Selection(list), steps[i].selected) << i;
        EXPECT_FALSE(notices_.empty()) << i;
    }
}

TEST_F(ListTest, EnterInAnEmptyListStillConfirms) {
    HWND list = CreateList();
    Focus(list);
    PressKey(Qt::Key_Return);
    RunUntilIdle();
    // The owner is told even though there is no item, so a handler of LN_ENTER has to expect
    // LIT_NONE as the selection.
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdList, LN_ENTER, list}}));
    EXPECT_EQ(Selection(list), LIT_NONE);
}

// With drawing off the view hears nothing of the changes; turning drawing on shows them at once.
TEST_F(ListTest, DrawingOffHoldsTheViewUntilShown) {
    HWND list = CreateList();
    Insert(list, LIT_END, "old");
    WinEnableWindowUpdate(list, FALSE);
    WinSendMsg(list, LM_DELETEALL, nullptr, nullptr);
    for (const char* name : {"c", "a", "b"}) Insert(list, LIT_SORTASCENDING, name);
    Select(list, 1, TRUE);
    // The view still shows the one row "old", while messages already answer from the three new
    // items.
    EXPECT_EQ(View(list)->model()->rowCount(), 1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Selection(list), 1);

    WinShowWindow(list, TRUE);
    EXPECT_EQ(View(list)->model()->rowCount(), 3);
    EXPECT_EQ(View(list)->model()->index(0, 0).data().toString(), "a");
    // The selection made while drawing was off must reach the view together with the rows.
    EXPECT_TRUE(View(list)->selectionModel()->isSelected(View(list)->model()->index(1, 0)));
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty());
}

TEST_F(ListTest, HorizontalScrollBarReachesTheWidestItem) {
    // The counterpart without LS_HORZSCROLL: the same items must not bring up a scroll bar. Both
    // lists lie on the same spot, which does not matter here, as isVisible() does not ask whether
    // another window covers the bar.
    HWND plain = CreateList();
    HWND wide = CreateList(LS_HORZSCROLL);
    const std::string longName(120, 'W');
    for (HWND list : {plain, wide}) {
        Insert(list, LIT_SORTASCENDING, "short");
        Insert(list, LIT_SORTASCENDING, longName);
        Insert(list, LIT_SORTASCENDING, "zz");  // the last row is not the widest
    }
    RunUntilIdle();
    EXPECT_FALSE(View(plain)->horizontalScrollBar()->isVisible());
    QScrollBar* bar = View(wide)->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    int longWidth = View(wide)->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
    // The bar's maximum plus the viewport's width is the rightmost pixel that can be scrolled into
    // view. For a text 1200 wide in a viewport of 190, the maximum must be at least 1010.
    EXPECT_GE(bar->maximum() + View(wide)->viewport()->width(), longWidth);
}

TEST_F(ListTest, ComboStartsWithoutSelectionAndFollowsTheProgram) {
    HWND combo = CreateCombo();
    for (const char* name : {"A:\\ ", "C:\\ [ SYSTEM ]", "D:\\ "}) Insert(combo, LIT_END, name);
    EXPECT_EQ(Selection(combo), LIT_NONE);
    // A QComboBox by itself makes the first item added to it current; the control must hold that
    // back until the program or the user selects something.
    EXPECT_EQ(Combo(combo)->currentIndex(), -1);
    EXPECT_EQ(Select(combo, 1, TRUE), TRUE);
    EXPECT_EQ(Combo(combo)->currentIndex(), 1);
    EXPECT_EQ(Combo(combo)->currentText(), "C:\\ [ SYSTEM ]");
    EXPECT_EQ(Select(combo, 5, TRUE), FALSE);
    EXPECT_EQ(Selection(combo), 1);
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty());
}

TEST_F(ListTest, ComboKeysSelectAndEnterConfirms) {
    HWND combo = CreateCombo();
    for (const char* name : {"A:\\ ", "C:\\ ", "D:\\ "}) Insert(combo, LIT_END, name);
    Select(combo, 1, TRUE);
    Focus(combo);
    notices_.clear();
    PressKey(Qt::Key_Down);
    RunUntilIdle();
    // On a closed box a key only selects, without a CBN_ENTER; the confirmation takes the Enter
    // key below.
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdCombo, CBN_LBSELECT, combo}}));
    EXPECT_EQ(Selection(combo), 2);

    notices_.clear();
    Log().clear();
    PressKey(Qt::Key_Return);
    RunUntilIdle();
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdCombo, CBN_ENTER, combo}}));
    EXPECT_TRUE(Only(WM_CHAR).empty());

    notices_.clear();
    PressKey(Qt::Key_Tab);
    RunUntilIdle();
    EXPECT_TRUE(notices_.empty());
    // An assertion and not an expectation, because the lines below index the first element.
    ASSERT_FALSE(Only(WM_CHAR).empty());
    EXPECT_EQ(Only(WM_CHAR)[0].hwnd, owner_);
    EXPECT_EQ(HIUSHORT(Only(WM_CHAR)[0].mp2), VK_TAB);
}

// The combo box's rectangle reaches down over the room of its dropped-down list; what lies
// there still takes the mouse.
TEST_F(ListTest, ComboRoomForTheListLetsClicksThrough) {
    HWND list = CreateList();
    HWND combo = CreateCombo();  // above the list, overlapping its upper part
    for (const char* name : {"top", "next"}) Insert(list, LIT_END, name);
    Insert(combo, LIT_END, "C:\\ ");
    RunUntilIdle();
    POINTL point = ItemPoint(list, 0);
    const platform::win::Window& boxWindow = *platform::win::FindWindow(combo);
    // ItemPoint is relative to the list, while the combo box's y is relative to the owner, so the
    // list's own y is added before they are compared.
    LONG yInOwner = platform::win::FindWindow(list)->y + point.y;
    ASSERT_GT(yInOwner, boxWindow.y);
    // The drawn box takes the top of the combo box's rectangle. These two checks make sure that
    // the click falls into the room beneath it, or the test would pass without testing the
    // overlap.
    ASSERT_LT(yInOwner, boxWindow.y + boxWindow.cy - Combo(combo)->height());
    Click(list, point);
    RunUntilIdle();
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdList, LN_SELECT, list}}));
    EXPECT_EQ(Selection(list), 0);
    EXPECT_EQ(Selection(combo), LIT_NONE);
}

// A click on an entry of the dropped-down list chooses and confirms it, the current one too.
TEST_F(ListTest, ComboClickInTheDroppedDownListConfirms) {
    HWND combo = CreateCombo();
    for (const char* name : {"A:\\ ", "C:\\ ", "D:\\ "}) Insert(combo, LIT_END, name);
    Select(combo, 1, TRUE);
    QComboBox* box = Combo(combo);
    // Opens the popup, clicks the given row and checks that this closes it. An ASSERT inside
    // leaves the lambda only.
    auto clickEntry = [&](int row) {
        box->showPopup();
        RunUntilIdle();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        QRect entry = view->visualRect(view->model()->index(row, 0));
        // The click goes to the viewport because the row's rectangle is in its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(entry.left() + 5, entry.center().y()));
        RunUntilIdle();
        EXPECT_FALSE(view->isVisible());
    };
    clickEntry(2);
    // Row 2 differs from the selected row 1, so the selection is reported before the confirmation.
    // Clicking row 2 again below changes nothing and brings the confirmation alone.
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdCombo, CBN_LBSELECT, combo}, {kIdCombo, CBN_ENTER, combo}}));
    EXPECT_EQ(Selection(combo), 2);

    notices_.clear();
    clickEntry(2);
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdCombo, CBN_ENTER, combo}}));

    // A list closed without a choice leaves the next key on the closed box a mere selection.
    notices_.clear();
    box->showPopup();
    RunUntilIdle();
    // Closes the popup with no entry chosen. If the control still took the next change for a
    // choice from the popup, the Up key would bring a CBN_ENTER too.
    box->hidePopup();
    Focus(combo);
    PressKey(Qt::Key_Up);
    RunUntilIdle();
    EXPECT_EQ(notices_, (std::vector<Notice>{{kIdCombo, CBN_LBSELECT, combo}}));
    EXPECT_EQ(Selection(combo), 1);
}

}  // namespace
}  // namespace wintest
