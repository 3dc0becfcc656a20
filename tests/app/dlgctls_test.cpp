// Controls from dialog templates on an ordinary window, and the keyboard navigation among them.
#include <optional>
#include <string>

#include "app/program_run.h"
#include "dialog/template_builder.h"
#include "win/window.h"

namespace {

using apptest::RunProgramWith;
using dialog_test::BuildTemplate;
using dialog_test::Control;
using dialog_test::FontValue;
using dialog_test::PresParams;
using dialog_test::TemplateItem;

// Each template under an id of its own; returns the id.
ULONG RegisterTemplate(std::vector<BYTE> bytes) {
    // The counter outlives each test, so templates registered in one process do not share an id;
    // the first gets 9001.
    static ULONG idNext = 9000;
    dialog_test::RegisterTemplate(++idNext, std::move(bytes));
    return idNext;
}

// The frame goes first in each template here, as item 0, and the controls follow it. Without an
// argument it has no presentation parameters at all, which differs from a block whose count is
// zero.
TemplateItem Frame(std::optional<std::vector<BYTE>> presParams = std::nullopt) {
    TemplateItem frame = Control(1, "Frame", 0x80000000, 10, 10, 200, 100, 500);
    frame.presParams = std::move(presParams);
    return frame;
}

// What a window of the probe class was created with.
struct Created {
    // Empty when the window was created with a null text pointer, which an empty string would not
    // tell apart from "".
    std::optional<std::string> text;
    // These two pointers are kept only to be compared with null. What the control data held is
    // copied into ctlBytes while WM_CREATE is being handled.
    const void* pCtlData;
    const void* pPresParams;
    ULONG id, flStyle;
    LONG x, y, cx, cy;
    HWND hwndParent, hwndOwner, hwndInsertBehind;
    std::string ctlBytes;
};
// A window procedure is a plain function and has no object to write to, so the records go to a
// global. A test that reads them clears it before it runs the program.
std::vector<Created> created;

MRESULT ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        const CREATESTRUCT* pcs = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
        Created c{};
        if (pcs->pszText) c.text = pcs->pszText;
        c.pCtlData = pcs->pCtlData;
        c.pPresParams = pcs->pPresParams;
        // Four bytes are copied whatever the data's real length, so a template that gives a Probe
        // window control data must give at least four.
        if (pcs->pCtlData) c.ctlBytes.assign(static_cast<const char*>(pcs->pCtlData), 4);
        c.id = pcs->id, c.flStyle = pcs->flStyle;
        c.x = pcs->x, c.y = pcs->y, c.cx = pcs->cx, c.cy = pcs->cy;
        c.hwndParent = pcs->hwndParent, c.hwndOwner = pcs->hwndOwner, c.hwndInsertBehind = pcs->hwndInsertBehind;
        created.push_back(c);
        // Zero from WM_CREATE lets the creation go on; any other answer would make WinCreateWindow
        // fail.
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The second short of a WM_CHAR's mp2 is the virtual key. The carrier and its owner both use this
// procedure, so a key that reaches either of them is noted here.
std::vector<ULONG> charsAtOwner;
MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) charsAtOwner.push_back(SHORT2FROMMP(mp2));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A plain window that carries the controls, owned by a window that notes the keys it is passed.
HWND NewCarrier() {
    // Probe has to be registered before CreateDlgControls meets a template item that names it, so
    // every test makes its carrier first, inside a step of the running program.
    WinRegisterClass(hab, "Probe", ProbeProc, 0, 0);
    WinRegisterClass(hab, "KeyOwner", OwnerProc, 0, 0);
    HWND hwndOwner =
        WinCreateWindow(HWND_DESKTOP, "KeyOwner", nullptr, 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    return WinCreateWindow(HWND_DESKTOP, "KeyOwner", nullptr, WS_VISIBLE, 0, 0, 400, 300, hwndOwner, HWND_TOP, 1,
                           nullptr, nullptr);
}

std::string PresParamText(HWND hwnd, ULONG id) {
    char sz[64] = "";
    // QPF_NOINHERIT keeps a value set on an owner from passing for the window's own. The string is
    // built from the returned length, so zero bytes inside a value such as kBlue are kept, and a
    // parameter that is not set gives "".
    ULONG cb = WinQueryPresParam(hwnd, id, 0, nullptr, sizeof sz - 1, sz, QPF_NOINHERIT);
    return std::string(sz, cb);
}

std::vector<HWND> ChildrenTopDown(HWND hwnd) {
    std::vector<HWND> children;
    // QW_TOP is the frontmost child and QW_NEXT the one behind it, so the list runs from front to
    // back.
    for (HWND child = WinQueryWindow(hwnd, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT))
        children.push_back(child);
    return children;
}

TEST(CreateDlgControls, MissingTemplateCreatesNothingAndGivesTheLookupError) {
    APIRET rc = 0;
    // The results start with values that the expectations reject, so the test cannot pass if the
    // step never runs.
    std::vector<HWND> clientChildren = {1}, children = {1};
    HWND hwndStatusLine = NULLHANDLE;
    std::string font = "?";
    EXPECT_EQ(RunProgramWith({[&] {
                  clientChildren = ChildrenTopDown(hwndClient);
                  hwndStatusLine = WinWindowFromID(hwndClient, IDC_STATUSLINE);
                  HWND hwnd = NewCarrier();
                  rc = CreateDlgControls(hwnd, 1);
                  children = ChildrenTopDown(hwnd);
                  font = PresParamText(hwnd, PP_FONTNAMESIZE);
              }}),
              0);
    EXPECT_EQ(rc, static_cast<APIRET>(ERROR_RESOURCE_NOT_FOUND));
    // The client's one child is its status line.
    ASSERT_EQ(clientChildren.size(), 1u);
    EXPECT_EQ(clientChildren[0], hwndStatusLine);
    EXPECT_TRUE(children.empty());
    EXPECT_EQ(font, "");
}

// One block of presentation parameters on the frame, and the raw bytes the carrier must hold
// afterwards; "" stands for a parameter that was not applied.
struct FrameParamsCase {
    const char* name;
    std::vector<BYTE> block;
    std::string font;        // PP_FONTNAMESIZE afterwards
    std::string foreground;  // PP_FOREGROUNDCOLORINDEX afterwards
};

class FrameParams : public ::testing::TestWithParam<FrameParamsCase> {};

TEST_P(FrameParams, ApplyToTheCarrierWithoutChildren) {
    const FrameParamsCase& c = GetParam();
    // The frame is the only item, so whatever changes on the carrier comes from the frame's own
    // block.
    ULONG id = RegisterTemplate(BuildTemplate({Frame(c.block)}));
    APIRET rc = 1;
    std::string font = "?", foreground = "?";
    size_t cChildren = 99;
    EXPECT_EQ(RunProgramWith({[&] {
                  HWND hwnd = NewCarrier();
                  rc = CreateDlgControls(hwnd, id);
                  font = PresParamText(hwnd, PP_FONTNAMESIZE);
                  foreground = PresParamText(hwnd, PP_FOREGROUNDCOLORINDEX);
                  cChildren = ChildrenTopDown(hwnd).size();
              }}),
              0);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(cChildren, 0u);
    EXPECT_EQ(font, c.font);
    EXPECT_EQ(foreground, c.foreground);
}

// The length is given because a string made from the literal alone would end at the first zero
// byte. The value is the colour index 1 as four bytes, lowest first.
const std::string kBlue("\x01\0\0\0", 4);

// An entry is an id and a length of four bytes each, then the value. The colour entry takes 4 + 4
// + 4 = 12 bytes, so a count of 14 ends two bytes into the font's entry. A count of 10 leaves only
// two bytes for the value of a font entry, fewer than "8.Helv" needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameParams,
    ::testing::Values(
        FrameParamsCase{"TwoEntries",
                        PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}, {PP_FOREGROUNDCOLORINDEX, kBlue}}),
                        FontValue("8.Helv"), kBlue},
        FrameParamsCase{"CountZeroAppliesNothing", PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}}, 0), "", ""},
        // The count covers the first entry and part of the second: the walk stops inside the block.
        FrameParamsCase{"CountShortOfTheSecondEntry",
                        PresParams({{PP_FOREGROUNDCOLORINDEX, kBlue}, {PP_FONTNAMESIZE, FontValue("8.Helv")}}, 14), "",
                        kBlue},
        // A value that claims more than the count holds is not applied.
        FrameParamsCase{"EntryLongerThanTheCount", PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}}, 10), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateDlgControls, CreatesEachControlInTemplateOrderWithItsFields) {
    // Class number 0 is replaced by a class name here, so that the item becomes a Probe window and
    // its creation is recorded. This one has text and nothing else; the next has no text but has
    // control data and presentation parameters.
    TemplateItem named = Control(0, "Text", 0x80000001, 8, 72, 185, 16, 77);
    named.className = "Probe";
    TemplateItem bare = Control(0, std::nullopt, 0x00020000, -3, 5, 60, 12, 78);
    bare.className = "Probe";
    bare.ctlData = std::vector<BYTE>{'a', 'b', 'c', 'd'};
    bare.presParams = PresParams({{PP_FOREGROUNDCOLORINDEX, kBlue}});
    TemplateItem button = Control(3, "OK", 0x80030000, 135, 5, 60, 12, DID_OK);
    TemplateItem menu = Control(4, "no menus", 0x80000000, 0, 0, 10, 10, 90);  // class number 4: none
    TemplateItem text = Control(5, "Label", 0x80000001, 5, 88, 33, 8, 91);
    ULONG id = RegisterTemplate(
        BuildTemplate({Frame(PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}})), named, bare, button, menu, text}));

    // Records left by an earlier test would shift the indexes used below.
    created.clear();
    APIRET rc = 1;
    HWND hwndCarrier = 0;
    std::vector<HWND> children, byId;
    std::vector<POINTL> mapped;
    std::string buttonText, labelText;
    bool fMenuItemMade = true;
    EXPECT_EQ(RunProgramWith({[&] {
                  hwndCarrier = NewCarrier();
                  rc = CreateDlgControls(hwndCarrier, id);
                  children = ChildrenTopDown(hwndCarrier);
                  // Template fields are in dialog units, so the expected pels come from
                  // WinMapDlgPoints on the same carrier, asked after it has taken the frame's
                  // font. Each control gives two points, its position and then its size.
                  mapped = {{8, 72}, {185, 16}, {-3, 5}, {60, 12}};
                  WinMapDlgPoints(hwndCarrier, mapped.data(), 4, TRUE);
                  char sz[32] = "";
                  WinQueryWindowText(WinWindowFromID(hwndCarrier, DID_OK), sizeof sz, sz);
                  buttonText = sz;
                  WinQueryWindowText(WinWindowFromID(hwndCarrier, 91), sizeof sz, sz);
                  labelText = sz;
                  fMenuItemMade = WinWindowFromID(hwndCarrier, 90) != NULLHANDLE;
                  // Ids in template order, without 90, whose item makes no window.
                  for (ULONG idItem : {77, 78, DID_OK, 91}) byId.push_back(WinWindowFromID(hwndCarrier, idItem));
              }}),
              0);
    EXPECT_EQ(rc, 0u);
    // Only the two items that name the Probe class are recorded; the button and the label are
    // looked up by id instead.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].text, "Text");
    EXPECT_EQ(created[0].id, 77u);
    EXPECT_EQ(created[0].flStyle, 0x80000001u);
    EXPECT_EQ(created[0].x, mapped[0].x);
    EXPECT_EQ(created[0].y, mapped[0].y);
    EXPECT_EQ(created[0].cx, mapped[1].x);
    EXPECT_EQ(created[0].cy, mapped[1].y);
    EXPECT_EQ(created[0].pCtlData, nullptr);
    EXPECT_EQ(created[0].pPresParams, nullptr);
    EXPECT_EQ(created[0].hwndParent, hwndCarrier);
    EXPECT_EQ(created[0].hwndOwner, hwndCarrier);
    EXPECT_EQ(created[0].hwndInsertBehind, static_cast<HWND>(HWND_BOTTOM));
    EXPECT_FALSE(created[1].text.has_value());
    EXPECT_EQ(created[1].x, mapped[2].x);  // negative positions keep their sign
    EXPECT_EQ(created[1].y, mapped[2].y);
    EXPECT_EQ(created[1].ctlBytes, "abcd");
    EXPECT_NE(created[1].pPresParams, nullptr);
    EXPECT_EQ(buttonText, "OK");
    EXPECT_EQ(labelText, "Label");
    EXPECT_FALSE(fMenuItemMade);
    // Each control went behind the ones before it: template order from the top down.
    EXPECT_EQ(children, byId);
}

// A template whose length and offsets point outside its bytes creates nothing from them.
TEST(CreateDlgControls, OffsetsOutsideTheTemplateAreNotFollowed) {
    std::vector<BYTE> bytes = BuildTemplate(
        {Frame(), Control(5, "Label", 0x80000001, 5, 5, 30, 8, 91), Control(5, "Other", 0x80000001, 5, 20, 30, 8, 92)});
    // The header takes 14 bytes and each item 30, so the first control starts at 14 + 30 = 44 and
    // its text offset is the word at 54.
    dialog_test::Put16(bytes, 14 + 30 + 10, 0xFFF0);  // first control's text far outside
    // The child count is the word at 2 in the frame's item. With 40 children the items would run
    // to 14 + 30 * 41 = 1244, far past the three that are there.
    dialog_test::Put16(bytes, 14 + 2, 40);            // the frame claims 40 children
    ULONG id = RegisterTemplate(bytes);
    std::vector<HWND> children, byId;
    EXPECT_EQ(RunProgramWith({[&] {
                  HWND hwnd = NewCarrier();
                  EXPECT_EQ(CreateDlgControls(hwnd, id), 0u);
                  children = ChildrenTopDown(hwnd);
                  // The label with the bad offset is left out and the control after it is still
                  // made. Were 92 missing, byId would hold one null handle and differ from an
                  // empty list of children.
                  byId = {WinWindowFromID(hwnd, 92)};
              }}),
              0);
    EXPECT_EQ(children, byId);
}

// A template that claims more bytes than its resource holds is read only as far as the resource.
TEST(CreateDlgControls, ReadsNoFurtherThanTheResource) {
    std::vector<BYTE> bytes = BuildTemplate({Frame(), Control(5, "Label", 0x80000001, 5, 5, 30, 8, 91)});
    dialog_test::Put16(bytes, 0, 0xFFFF);     // cbTemplate far beyond the bytes
    // The items would end at 14 + 30 * 2001 = 60044, still below the claimed 65535, so the claimed
    // length alone does not stop the walk; the size of the resource has to.
    dialog_test::Put16(bytes, 14 + 2, 2000);  // items that would lie far outside
    ULONG idLong = RegisterTemplate(bytes);
    ULONG idTiny = RegisterTemplate({0x10});  // not even a whole cbTemplate
    std::vector<HWND> children, byId;
    EXPECT_EQ(RunProgramWith({[&] {
                  HWND hwnd = NewCarrier();
                  EXPECT_EQ(CreateDlgControls(hwnd, idLong), 0u);
                  // The one-byte template goes to the same carrier and must add nothing to the
                  // label made just before.
                  EXPECT_EQ(CreateDlgControls(hwnd, idTiny), 0u);
                  children = ChildrenTopDown(hwnd);
                  byId = {WinWindowFromID(hwnd, 91)};
              }}),
              0);
    EXPECT_EQ(children, byId);
}

// What a control was made as: enough to tell two controls apart.
struct Made {
    // The position is not recorded. Class, text, id, style and size are compared member by member
    // through the defaulted operator.
    std::string wndClass, text;
    USHORT id;
    ULONG flStyle;
    LONG cx, cy;
    bool operator==(const Made&) const = default;
};
// GoogleTest prints the controls through this when two lists differ. The style is in hexadecimal,
// and the stream goes back to decimal for the sizes.
std::ostream& operator<<(std::ostream& os, const Made& m) {
    return os << "{" << m.wndClass << " " << m.id << " \"" << m.text << "\" 0x" << std::hex << m.flStyle << std::dec
              << " " << m.cx << "x" << m.cy << "}";
}

std::vector<Made> MadeControls(HWND hwnd) {
    std::vector<Made> made;
    for (HWND child : ChildrenTopDown(hwnd)) {
        // The fields are read straight from the window object, so this has to run while the
        // windows exist: in a step, or inside the dialog's procedure.
        const platform::win::Window* window = platform::win::FindWindow(child);
        made.push_back({window->wndClass->key, window->text, window->id, window->style, window->cx, window->cy});
    }
    return made;
}

// One reader behind both: WinDlgBox and CreateDlgControls make the same controls of the same
// template, damaged items and a cbTemplate short of the resource included.
TEST(CreateDlgControls, MakesTheControlsWinDlgBoxMakes) {
    TemplateItem named = Control(0, "Named", 0x80000001, 8, 72, 185, 16, 77);
    named.className = "Probe";
    // This item and badCtlData are given offsets outside the template further down; menu has a
    // class number for which no control is made.
    TemplateItem badText = Control(5, "gone", 0x80000001, 5, 5, 30, 8, 78);
    TemplateItem menu = Control(4, "no menus", 0x80000000, 0, 0, 10, 10, 79);
    TemplateItem badCtlData = Control(7, std::nullopt, 0x80000000, 0, 0, 40, 40, 80);
    TemplateItem coloured = Control(5, "Label", 0x80000001, 5, 88, 33, 8, 81);
    coloured.presParams = PresParams({{PP_FOREGROUNDCOLORINDEX, kBlue}});
    TemplateItem beyond = Control(3, "beyond", 0x80000000, 5, 5, 40, 12, 82);
    std::vector<BYTE> bytes =
        BuildTemplate({Frame(PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}})), named, badText, menu, badCtlData,
                       coloured, Control(3, "OK", 0x80030000, 135, 5, 60, 12, DID_OK), beyond});
    // Counting the frame as item 0, badText is item 2 with its text offset at 10 in the item, and
    // badCtlData is item 4 with its control data offset at 28.
    dialog_test::Put16(bytes, 14 + 30 * 2 + 10, 0xFFF0);
    dialog_test::Put16(bytes, 14 + 30 * 4 + 28, 0xFFF0);
    // The last item's class name lies in the resource but beyond cbTemplate.
    size_t lastItem = 14 + 30 * 7;
    // A length other than zero makes the next word an offset to a class name instead of a class
    // number. That offset is the size before the name is appended, so it must be written before
    // the insert.
    dialog_test::Put16(bytes, lastItem + 4, 4);
    dialog_test::Put16(bytes, lastItem + 6, static_cast<USHORT>(bytes.size()));
    bytes.insert(bytes.end(), {'R', 'O', 'P', 's', 0});
    // Leaving out the five bytes just appended puts the end of the template exactly where the
    // class name starts.
    dialog_test::Put16(bytes, 0, static_cast<USHORT>(bytes.size() - 5));
    ULONG id = RegisterTemplate(bytes);

    // The dialog procedure must convert to a plain function pointer, so its lambda cannot capture.
    // A static local can be used without capture, but it keeps its contents between runs and has
    // to be cleared.
    static std::vector<Made> inDialog;
    inDialog.clear();
    std::vector<Made> onCarrier;
    ULONG ulResult = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                  HWND hwnd = NewCarrier();
                  CreateDlgControls(hwnd, id);
                  onCarrier = MadeControls(hwnd);
                  ulResult = WinDlgBox(
                      HWND_DESKTOP, hwnd,
                      [](HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
                          if (msg != WM_INITDLG) return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
                          // When WM_INITDLG arrives the dialog's controls already exist, so they
                          // are listed here and the dialog is dismissed at once. The 5 comes back
                          // from WinDlgBox and shows that this branch ran.
                          inDialog = MadeControls(hwndDlg);
                          WinDismissDlg(hwndDlg, 5);
                          return MRFROMLONG(FALSE);
                      },
                      NULLHANDLE, id, nullptr);
              }}),
              0);
    EXPECT_EQ(ulResult, 5u);
    // Four of the seven controls are dropped: badText, menu, badCtlData and beyond.
    ASSERT_EQ(onCarrier.size(), 3u) << "the named, coloured and OK controls";
    EXPECT_EQ(onCarrier[0].text, "Named");
    EXPECT_EQ(onCarrier[1].id, 81);
    EXPECT_EQ(onCarrier[2].id, DID_OK);
    EXPECT_EQ(inDialog, onCarrier);
}

MPARAM KeyFlags(USHORT fs) { return MPFROMSHORT(fs); }
// The character is the low word of WM_CHAR's mp2 and the virtual key the high word.
MPARAM VirtualKey(USHORT vk, USHORT ch = 0) { return MPFROM2SHORT(ch, vk); }

struct KeyCase {
    const char* name;
    USHORT fs;
    USHORT vk;
    std::optional<ULONG> code;  // the enumeration the key moves by, or none
};

class Navigate : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Navigate, MovesTheFocusByTheKeysEnumeration) {
    const KeyCase& c = GetParam();
    // In these styles 0x00020000 is WS_TABSTOP and 0x00010000 is WS_GROUP. One and Two form the
    // first group, Three and Four the second, and Four is no tab stop. From Two, Tab goes on to
    // Three and the arrow keys stay in the first group.
    ULONG id = RegisterTemplate(BuildTemplate(
        {Frame(), Control(3, "One", 0x80030000, 5, 5, 40, 12, 11), Control(3, "Two", 0x80020000, 50, 5, 40, 12, 12),
         Control(3, "Three", 0x80030000, 95, 5, 40, 12, 13), Control(3, "Four", 0x80000000, 140, 5, 40, 12, 14)}));
    HWND hwndExpected = 0, hwndFocus = 0, hwndStart = 0;
    // Starts as something other than null, so that the null result below must come from
    // NavigateControls.
    MRESULT mr = MRFROMLONG(7);
    charsAtOwner.clear();
    EXPECT_EQ(RunProgramWith({[&] {
                  HWND hwnd = NewCarrier();
                  CreateDlgControls(hwnd, id);
                  hwndStart = WinWindowFromID(hwnd, 12);
                  WinSetFocus(HWND_DESKTOP, hwndStart);
                  // The target is asked for before the key is handled, while the focus is still on
                  // Two; a key without an enumeration must leave it there.
                  hwndExpected = c.code ? WinEnumDlgItem(hwnd, hwndStart, *c.code) : hwndStart;
                  // The key code also goes in as the character, so the CharacterKey case differs
                  // from Tab only in its flags and shows that the flags decide.
                  mr = NavigateControls(hwnd, WM_CHAR, KeyFlags(c.fs), VirtualKey(c.vk, c.vk));
                  hwndFocus = WinQueryFocus(HWND_DESKTOP);
              }}),
              0);
    EXPECT_EQ(mr, nullptr);
    EXPECT_EQ(hwndFocus, hwndExpected);
    if (c.code) {
        // Without this, an enumeration that returned the starting control would let a key that
        // does nothing pass.
        EXPECT_NE(hwndFocus, hwndStart);
    }
    // Keys that move the focus and keys that are ignored alike must not be passed on as WM_CHAR to
    // the carrier or its owner.
    EXPECT_TRUE(charsAtOwner.empty());
}

// Down carries KC_PREVDOWN, as a key held down and repeating does, and still moves the focus; a
// release, marked by KC_KEYUP, does not.
INSTANTIATE_TEST_SUITE_P(Keys, Navigate,
                         ::testing::Values(KeyCase{"Tab", KC_VIRTUALKEY, VK_TAB, EDI_NEXTTABITEM},
                                           KeyCase{"Backtab", KC_VIRTUALKEY | KC_SHIFT, VK_BACKTAB, EDI_PREVTABITEM},
                                           KeyCase{"Left", KC_VIRTUALKEY, VK_LEFT, EDI_PREVGROUPITEM},
                                           KeyCase{"Up", KC_VIRTUALKEY, VK_UP, EDI_PREVGROUPITEM},
                                           KeyCase{"Right", KC_VIRTUALKEY, VK_RIGHT, EDI_NEXTGROUPITEM},
                                           KeyCase{"Down", KC_VIRTUALKEY | KC_PREVDOWN, VK_DOWN, EDI_NEXTGROUPITEM},
                                           KeyCase{"TabReleased", KC_VIRTUALKEY | KC_KEYUP, VK_TAB, std::nullopt},
                                           KeyCase{"CharacterKey", KC_CHAR, VK_TAB, std::nullopt},
                                           KeyCase{"Newline", KC_VIRTUALKEY, VK_NEWLINE, std::nullopt},
                                           KeyCase{"Home", KC_VIRTUALKEY, VK_HOME, std::nullopt},
                                           KeyCase{"Enter", KC_VIRTUALKEY, VK_ENTER, std::nullopt},
                                           KeyCase{"F1", KC_VIRTUALKEY, VK_F1, std::nullopt},
                                           KeyCase{"Backspace", KC_VIRTUALKEY, VK_BACKSPACE, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The client has no controls; Tab still goes through the focus, the enumeration and WinSetFocus.
TEST(Navigate, TabInTheClientGivesTheFocusToWhatTheEnumerationReturns) {
    HWND hwndExpected = 1, hwndFocus = 1;
    EXPECT_EQ(RunProgramWith({[&] {
                  WinSetFocus(HWND_DESKTOP, hwndClient);
                  // Asked before the key is pressed, since the answer depends on where the
                  // enumeration starts.
                  hwndExpected = WinEnumDlgItem(hwndClient, hwndClient, EDI_NEXTTABITEM);
                  platform::win::testing::PressKey(Qt::Key_Tab);
                  // The key press has to be worked through before the focus is read.
                  platform::win::testing::RunUntilIdle();
                  hwndFocus = WinQueryFocus(HWND_DESKTOP);
              }}),
              0);
    EXPECT_EQ(hwndFocus, hwndExpected);
}

}  // namespace
