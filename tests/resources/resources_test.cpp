// The compiled resources as the program receives them from DosGetResource: the dialog templates,
// the menu and the program icon, read back with a bounds-checked byte reader.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dos/resource_table.h"
#include "iconfile/iconfile.h"
#include "os2.h"
#include "resources/ids.h"

namespace {

// A resource's bytes, copied out of the block DosGetResource hands out.
std::vector<uint8_t> LoadResource(ULONG type, ULONG id) {
    size_t size = 0;
    // An empty vector stands for a missing resource as well as a failed load. The size has to be
    // asked for separately, because DosGetResource hands back a bare pointer.
    if (!platform::dos::QueryResourceSize(type, id, &size)) return {};
    PVOID block = nullptr;
    if (DosGetResource(NULLHANDLE, type, id, &block) != NO_ERROR) return {};
    // The bytes are copied before the block is freed, so the returned vector stays valid without
    // the resource.
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    EXPECT_EQ(DosFreeResource(block), NO_ERROR);
    return bytes;
}

// Little-endian reads that fail the test, rather than read outside, when a field lies beyond the end.
class Reader {
public:
    // Keeps a reference to the vector, so the bytes must outlive the Reader. The tests hold them
    // in a local declared just before it; a temporary passed here would dangle.
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }

    // The offset is compared first so that the subtraction cannot wrap below zero. With 10 bytes,
    // offset 8 and length 4 the second test is 4 <= 2, which is false; adding offset and length
    // instead could overflow and pass.
    bool Has(size_t offset, size_t length) const { return offset <= bytes_.size() && length <= bytes_.size() - offset; }

    uint32_t Get(size_t offset, size_t width) const {
        EXPECT_TRUE(Has(offset, width)) << "field at " << offset << " beyond " << bytes_.size();
        // EXPECT_TRUE records the failure but lets the function go on, so the range is tested
        // again before the bytes are touched. The 0 returned lets the test carry on reporting.
        if (!Has(offset, width)) return 0;
        uint32_t value = 0;
        // The lowest byte comes first: 0x52 0x03 reads as 0x0352, which is 850. A width above 4
        // would shift past the 32-bit result.
        for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes_[offset + i]) << (8 * i);
        return value;
    }
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(Get(offset, 2)); }
    uint32_t U32(size_t offset) const { return Get(offset, 4); }
    uint8_t U8(size_t offset) const { return static_cast<uint8_t>(Get(offset, 1)); }

    // A zero-terminated string that must end inside the bytes.
    std::string Text(size_t offset) const {
        std::string text;
        // An offset at or beyond the end skips the loop and is reported as an unterminated string.
        for (size_t i = offset; i < bytes_.size(); ++i) {
            if (bytes_[i] == 0) return text;
            text.push_back(static_cast<char>(bytes_[i]));
        }
        ADD_FAILURE() << "string at " << offset << " not terminated";
        return text;
    }

    std::vector<uint8_t> Slice(size_t offset, size_t length) const {
        EXPECT_TRUE(Has(offset, length));
        if (!Has(offset, length)) return {};
        return {bytes_.begin() + offset, bytes_.begin() + offset + length};
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// ---- Dialog templates ----

struct PresParamEntry {
    ULONG id;
    // The raw bytes as stored. Numbers and strings are both turned into this form by LongValue and
    // TextValue, so one comparison serves either kind.
    std::vector<uint8_t> value;
    bool operator==(const PresParamEntry&) const = default;
};

// The terminating zero belongs to the value: "8.Helv" gives 7 bytes, not 6.
std::vector<uint8_t> TextValue(const char* text) { return {text, text + std::strlen(text) + 1}; }

std::vector<uint8_t> LongValue(LONG value) {
    // The unsigned copy gives a negative value a defined bit pattern to shift. The bytes then go
    // out lowest first, so 0x01020304 becomes 04 03 02 01.
    auto v = static_cast<uint32_t>(value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

struct ExpectedItem {
    USHORT id;
    USHORT classNumber;
    const char* text;
    ULONG style;
    SHORT x, y, cx, cy;
    // Empty means that the item has no block at all, its offset being 0xFFFF; a block with a
    // length of 0 would not match.
    std::vector<PresParamEntry> presParams;
    std::optional<ULONG> ctlData;  // a ULONG of control data, or none (0xFFFF)
};

struct ExpectedTemplate {
    ULONG id;
    USHORT fsTemplateStatus;
    std::vector<ExpectedItem> items;  // the frame first
};

// Window classes are given by number here. In the template a class name length of 0 marks the
// field that follows as such a number.
constexpr USHORT kFrame = 1, kCombo = 2, kButton = 3, kStatic = 5, kList = 7;
// Shared by several labels and the group box, so it does not identify one item; the test finds
// items by their position.
constexpr USHORT kNoId = 0xFFFF;

const std::vector<PresParamEntry> kHelv8 = {{PP_FONTNAMESIZE, TextValue("8.Helv")}};
const std::vector<PresParamEntry> kBlackText = {{PP_FOREGROUNDCOLORINDEX, LongValue(CLR_BLACK)}};
// These flags are expected in the frame's control data, apart from the frame styles in its style
// field.
constexpr ULONG kTitleAndSysMenu = FCF_TITLEBAR | FCF_SYSMENU;
constexpr ULONG kLabelRight = WS_VISIBLE | SS_TEXT | DT_RIGHT | DT_VCENTER;
constexpr ULONG kLabelLeft = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kLabelCentre = WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER;

// Items are compared by index, so the rows must stay in the order of the compiled template: a
// control added there needs its row at the same place here. The last two values of a row are the
// presentation parameters and the control data, where {} means none.
const ExpectedTemplate kOpenDialog = {
    IDD_OPEN,
    1,
    {
        {IDD_OPEN,
         kFrame,
         "Open Icon/Pointer",
         WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_SIZEBORDER | FS_NOMOVEWITHOWNER | FS_NOBYTEALIGN,
         42,
         48,
         216,
         168,
         {},
         kTitleAndSysMenu},
        {kNoId, kStatic, "Select icon or pointer file to open and view.", kLabelLeft, 5, 154, 205, 10, kBlackText, {}},
        {kNoId, kStatic, "", WS_VISIBLE | SS_GROUPBOX | WS_GROUP, 5, 100, 205, 56, {}, {}},
        {kNoId, kStatic, "Current path:", kLabelRight, 8, 139, 75, 10, {}, {}},
        {IDC_PATH, kStatic, "", kLabelLeft, 84, 139, 120, 10, kBlackText, {}},
        {kNoId, kStatic, "Volume:", kLabelRight, 8, 127, 75, 10, {}, {}},
        {IDC_VOLUME, kStatic, "", kLabelLeft, 84, 127, 120, 10, kBlackText, {}},
        {kNoId, kStatic, "Disk remaining:", kLabelRight, 8, 115, 75, 10, {}, {}},
        {IDC_FREE, kStatic, "", kLabelLeft, 84, 115, 120, 10, kBlackText, {}},
        {kNoId, kStatic, "Number of files:", kLabelRight, 8, 103, 75, 10, {}, {}},
        {IDC_FILECOUNT, kStatic, "", kLabelLeft, 84, 103, 120, 10, kBlackText, {}},
        {kNoId, kStatic, "Drives:", kLabelRight, 5, 88, 33, 8, {}, {}},
        {IDC_DRIVES, kCombo, "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 40, 29, 170, 68, {}, {}},
        {kNoId, kStatic, "Directories", kLabelCentre, 5, 77, 100, 8, {}, {}},
        {IDC_DIRS, kList, "", WS_VISIBLE | LS_HORZSCROLL | WS_TABSTOP, 5, 20, 100, 57, {}, {}},
        {kNoId, kStatic, "Files", kLabelCentre, 110, 77, 100, 8, {}, {}},
        {IDC_FILES, kList, "", WS_VISIBLE | LS_HORZSCROLL | WS_TABSTOP, 110, 20, 100, 57, {}, {}},
        {DID_OK,
         kButton,
         "Open",
         WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP,
         90,
         5,
         60,
         12,
         {},
         {}},
        {DID_CANCEL, kButton, "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 151, 5, 60, 12, {}, {}},
    },
};

// The styles as plain numbers too, so that a wrong value in a platform header shows up here.
const ExpectedTemplate kConstructionDialog = {
    IDD_CONSTRUCTION,
    1,
    {
        {IDD_CONSTRUCTION, kFrame, "View Icon/Pointer Construction", 0x940000B0, 8, 30, 200, 92, kHelv8, 3},
        {IDC_CONSTRUCTIONTEXT,
         kStatic,
         "Top row is individual bitmap images and bottom row is cumulative effect.",
         0x80004001,
         8,
         72,
         185,
         16,
         {},
         {}},
        {DID_OK, kButton, "OK", 0x80030000, 135, 5, 60, 12, {}, {}},
    },
};

// Reads a PRESPARAMS block; its entries must add up to its cb exactly.
std::vector<PresParamEntry> ReadPresParams(const Reader& r, size_t offset) {
    std::vector<PresParamEntry> entries;
    // cb counts the bytes behind itself. An entry is a 4-byte id, a 4-byte length and the value,
    // so the 8.Helv font alone gives 8 + 7 = 15 and the block ends 19 bytes after offset.
    uint32_t cb = r.U32(offset);
    EXPECT_TRUE(r.Has(offset + 4, cb));
    size_t at = offset + 4, end = offset + 4 + cb;
    // Stops when no complete 8-byte entry header can be read. A pass moves on by at least 8 bytes,
    // even for an empty value, so damaged data cannot keep the loop running.
    while (at < end && r.Has(at, 8)) {
        uint32_t id = r.U32(at), length = r.U32(at + 4);
        EXPECT_LE(at + 8 + length, end) << "entry runs past the block";
        entries.push_back({id, r.Slice(at + 8, length)});
        at += 8 + length;
    }
    // Fails when the last entry stops short of the end as well as when it runs past it.
    EXPECT_EQ(at, end);
    return entries;
}

TEST(DialogTemplates, FieldsAsCompiled) {
    for (const ExpectedTemplate* expected : {&kOpenDialog, &kConstructionDialog}) {
        SCOPED_TRACE("template " + std::to_string(expected->id));
        std::vector<uint8_t> bytes = LoadResource(RT_DIALOG, expected->id);
        // An ASSERT leaves the whole test, so a missing first template also ends the check of the
        // second.
        ASSERT_FALSE(bytes.empty());
        Reader r(bytes);

        EXPECT_EQ(r.U16(0), r.size()) << "cbTemplate";
        EXPECT_EQ(r.U16(2), 0) << "type";
        EXPECT_EQ(r.U16(4), 850) << "codepage";
        EXPECT_EQ(r.U16(6), 14) << "offadlgti";
        EXPECT_EQ(r.U16(8), expected->fsTemplateStatus);
        EXPECT_EQ(r.U16(10), 0xFFFF) << "iItemFocus";
        EXPECT_EQ(r.U16(12), 0) << "coffPresParams";
        // The items start right behind the 14-byte header, and the frame is the first. Its child
        // count covers the rest: 18 for the Open dialog, 2 for the construction dialog.
        EXPECT_EQ(r.U16(14 + 2), expected->items.size() - 1) << "cChildren of the frame";

        for (size_t i = 0; i < expected->items.size(); ++i) {
            const ExpectedItem& e = expected->items[i];
            SCOPED_TRACE("item " + std::to_string(i) + " \"" + e.text + "\"");
            // Item records are 30 bytes long and lie one after the other: item 2 starts at 14 + 60
            // = 74. Strings, presentation parameters and control data are reached through offsets
            // held in the record.
            size_t at = 14 + 30 * i;
            EXPECT_EQ(r.U16(at), 0) << "fsItemStatus";
            // The frame's count was checked above. The other items must have no children, which
            // makes the template a flat list under the frame.
            if (i > 0) {
                EXPECT_EQ(r.U16(at + 2), 0) << "cChildren";
            }
            EXPECT_EQ(r.U16(at + 4), 0) << "cchClassName: a class number";
            EXPECT_EQ(r.U16(at + 6), e.classNumber);
            // The stored length leaves out the terminating zero. The next check reads up to that
            // zero, so length and terminator have to agree.
            EXPECT_EQ(r.U16(at + 8), std::strlen(e.text)) << "cchText";
            EXPECT_EQ(r.Text(r.U16(at + 10)), e.text);
            EXPECT_EQ(r.U32(at + 12), e.style);
            // The fields are read as unsigned 16-bit values; the cast back to SHORT lets a
            // negative position compare correctly.
            EXPECT_EQ(static_cast<SHORT>(r.U16(at + 16)), e.x);
            EXPECT_EQ(static_cast<SHORT>(r.U16(at + 18)), e.y);
            EXPECT_EQ(static_cast<SHORT>(r.U16(at + 20)), e.cx);
            EXPECT_EQ(static_cast<SHORT>(r.U16(at + 22)), e.cy);
            EXPECT_EQ(r.U16(at + 24), e.id);

            uint16_t offPresParams = r.U16(at + 26);
            if (e.presParams.empty()) {
                EXPECT_EQ(offPresParams, 0xFFFF);
            } else {
                // ASSERT rather than EXPECT, because 0xFFFF would otherwise be followed as an
                // offset.
                ASSERT_NE(offPresParams, 0xFFFF);
                EXPECT_EQ(ReadPresParams(r, offPresParams), e.presParams);
            }
            uint16_t offCtlData = r.U16(at + 28);
            if (!e.ctlData) {
                EXPECT_EQ(offCtlData, 0xFFFF);
            } else {
                ASSERT_NE(offCtlData, 0xFFFF);
                EXPECT_EQ(r.U32(offCtlData), *e.ctlData);
            }
        }
    }
}

TEST(DialogTemplates, OnlyTheTwoTemplatesExist) {
    // The client window asks for template 1 at creation and must find none.
    PVOID block = nullptr;
    // Calls DosGetResource directly, since LoadResource turns each kind of failure into an empty
    // vector and would hide which error came back.
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, 1, &block), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_FALSE(LoadResource(RT_DIALOG, IDD_OPEN).empty());
    EXPECT_FALSE(LoadResource(RT_DIALOG, IDD_CONSTRUCTION).empty());
}

// ---- Menu ----

struct MenuEntry {
    USHORT style, attribute, id;
    std::string text;
    // Holds the nested menu, so the defaulted comparison descends through the whole tree and one
    // EXPECT_EQ covers it.
    std::vector<MenuEntry> submenu;
    bool operator==(const MenuEntry&) const = default;
};

// Reads one menu template at offset; returns the offset just behind it.
size_t ReadMenu(const Reader& r, size_t offset, std::vector<MenuEntry>* items) {
    // cb counts from the template's own first byte and includes nested submenus, so it can be
    // checked only once the items have been read.
    uint32_t cb = r.U32(offset);
    EXPECT_EQ(r.U16(offset + 4), 850) << "codepage";
    EXPECT_EQ(r.U16(offset + 6), 0) << "reserved";
    uint16_t count = r.U16(offset + 8);
    size_t at = offset + 10;
    // The range test keeps a wrong count from running on past the end of the data.
    for (uint16_t i = 0; i < count && r.Has(at, 6); ++i) {
        MenuEntry item{r.U16(at), r.U16(at + 2), r.U16(at + 4), {}, {}};
        at += 6;
        // An item is 6 bytes, followed by a zero-terminated string only if MIS_TEXT is set.
        // "~Edit" thus takes 6 + 6 = 12 bytes, while a separator takes 6.
        if (item.style & MIS_TEXT) {
            item.text = r.Text(at);
            at += item.text.size() + 1;
        }
        // A submenu is a complete template placed directly behind its item's text. The recursion
        // returns the offset where the next item of this level begins.
        if (item.style & MIS_SUBMENU) at = ReadMenu(r, at, &item.submenu);
        items->push_back(std::move(item));
    }
    // The Edit submenu, for example, has a 10-byte header, a 6-byte item and 13 bytes for
    // "~Copy\tCtrl+C" with its zero: 29 in total.
    EXPECT_EQ(cb, at - offset) << "cb of the template at " << offset;
    return at;
}

TEST(MenuResource, FileAndViewMenus) {
    std::vector<uint8_t> bytes = LoadResource(RT_MENU, ID_WINDOW);
    ASSERT_FALSE(bytes.empty());
    Reader r(bytes);
    std::vector<MenuEntry> bar;
    // Ending exactly at the resource size shows that no bytes follow the menu bar's template.
    EXPECT_EQ(ReadMenu(r, 0, &bar), bytes.size());
    // The attributes are the state stored in the resource, such as the checked White item. The key
    // names behind the tabs are plain text; the keys themselves come from the accelerator table
    // tested below.
    std::vector<MenuEntry> expected = {
        {MIS_TEXT | MIS_SUBMENU,
         0,
         IDM_FILE,
         "~File",
         {{MIS_TEXT, 0, IDM_OPEN, "~Open...\tCtrl+O", {}},
          {MIS_TEXT, 0, IDM_EXPORT, "~Export Image...\tCtrl+S", {}},
          {MIS_TEXT, 0, IDM_SAVEAS, "Save ~As...\tCtrl+Shift+S", {}},
          {MIS_SEPARATOR, 0, 0, "", {}},
          {MIS_TEXT, 0, IDM_NEXTFILE, "~Next File\tPage Down", {}},
          {MIS_TEXT, 0, IDM_PREVFILE, "~Previous File\tPage Up", {}},
          {MIS_SEPARATOR, 0, 0, "", {}},
          {MIS_TEXT, MIA_DISABLED, IDM_CLEARRECENT, "~Clear Recent Files", {}},
          {MIS_SEPARATOR, 0, 0, "", {}},
          {MIS_TEXT, 0, IDM_EXIT, "E~xit\tF3", {}}}},
        {MIS_TEXT | MIS_SUBMENU, 0, IDM_EDIT, "~Edit", {{MIS_TEXT, 0, IDM_COPY, "~Copy\tCtrl+C", {}}}},
        {MIS_TEXT | MIS_SUBMENU,
         0,
         IDM_VIEW,
         "~View",
         {{MIS_TEXT, MIA_CHECKED, IDM_WHITE, "~White", {}},
          {MIS_TEXT, 0, IDM_GREY, "~Grey", {}},
          {MIS_TEXT, 0, IDM_BLACK, "~Black", {}},
          {MIS_TEXT, 0, IDM_CHECKERBOARD, "~Checkerboard", {}},
          {MIS_SEPARATOR, 0, 0, "", {}},
          {MIS_TEXT, 0, IDM_ZOOMIN, "Zoom ~In\tCtrl++", {}},
          {MIS_TEXT, 0, IDM_ZOOMOUT, "Zoom ~Out\tCtrl+-", {}},
          {MIS_TEXT, 0, IDM_ACTUALSIZE, "~Actual Size\tCtrl+0", {}},
          {MIS_TEXT, 0, IDM_ACTUALPIXELS, "Actual Pi~xels\tCtrl+1", {}},
          {MIS_TEXT, 0, IDM_FIT, "~Fit in Window\tCtrl+9", {}},
          {MIS_SEPARATOR, 0, 0, "", {}},
          {MIS_TEXT, 0, IDM_HOTSPOTS, "~Hotspots\tCtrl+H", {}},
          {MIS_TEXT, MIA_CHECKED, IDM_STATUSLINE, "~Status Line", {}},
          {MIS_TEXT, 0, IDM_PROPERTIES, "~Properties...\tAlt+Enter", {}}}},
        {MIS_TEXT | MIS_SUBMENU,
         0,
         IDM_HELP,
         "~Help",
         {{MIS_TEXT, 0, IDM_KEYS, "~Keys\tF1", {}}, {MIS_TEXT, 0, IDM_ABOUT, "~About", {}}}},
    };
    EXPECT_EQ(bar, expected);
}

TEST(MenuResource, KeysOfTheMenuCommands) {
    std::vector<uint8_t> bytes = LoadResource(RT_ACCELTABLE, ID_WINDOW);
    Reader r(bytes);
    // Compared row by row, so the order is that of the compiled table. Several keys may share a
    // command: Ctrl with '+' and Ctrl with '=' both zoom in.
    const struct {
        uint16_t fs, key, cmd;
    } expected[] = {
        {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
        {AF_VIRTUALKEY, VK_PAGEDOWN, IDM_NEXTFILE},
        {AF_VIRTUALKEY, VK_SPACE, IDM_NEXTFILE},
        {AF_VIRTUALKEY, VK_PAGEUP, IDM_PREVFILE},
        {AF_VIRTUALKEY, VK_BACKSPACE, IDM_PREVFILE},
        {AF_CHAR | AF_CONTROL, 'o', IDM_OPEN},
        {AF_CHAR | AF_CONTROL, 's', IDM_EXPORT},
        {AF_CHAR | AF_CONTROL | AF_SHIFT, 's', IDM_SAVEAS},
        {AF_CHAR | AF_CONTROL, 'c', IDM_COPY},
        {AF_CHAR | AF_CONTROL, 'q', IDM_EXIT},
        {AF_CHAR | AF_CONTROL, '+', IDM_ZOOMIN},
        {AF_CHAR | AF_CONTROL, '=', IDM_ZOOMIN},
        {AF_CHAR | AF_CONTROL, '-', IDM_ZOOMOUT},
        {AF_CHAR | AF_CONTROL, '0', IDM_ACTUALSIZE},
        {AF_CHAR | AF_CONTROL, '1', IDM_ACTUALPIXELS},
        {AF_CHAR | AF_CONTROL, '9', IDM_FIT},
        {AF_CHAR, 'f', IDM_FIT},
        {AF_CHAR | AF_CONTROL, 'h', IDM_HOTSPOTS},
        {AF_VIRTUALKEY, VK_F1, IDM_KEYS},
        {AF_VIRTUALKEY | AF_ALT, VK_NEWLINE, IDM_PROPERTIES},
        {AF_VIRTUALKEY | AF_ALT, VK_ENTER, IDM_PROPERTIES},
    };
    // A failed load is caught here, because the Reader then returns 0 for the count.
    ASSERT_EQ(r.U16(0), std::size(expected));
    EXPECT_EQ(r.U16(2), 850) << "codepage";
    // A 4-byte header and 6 bytes per key: 21 keys make 4 + 126 = 130 bytes.
    ASSERT_EQ(bytes.size(), 4u + std::size(expected) * 6);
    for (size_t i = 0; i < std::size(expected); i++) {
        EXPECT_EQ(r.U16(4 + 6 * i), expected[i].fs) << i;
        EXPECT_EQ(r.U16(6 + 6 * i), expected[i].key) << i;
        EXPECT_EQ(r.U16(8 + 6 * i), expected[i].cmd) << i;
    }
}

// ---- Program icon ----

struct ExpectedElement {
    uint32_t size;
    uint16_t hotspot;
    uint16_t cxDisplay, cyDisplay;
};

// In the order of the file. Both icon tests match by index, so the loader has to return its images
// in this order too.
constexpr ExpectedElement kIconElements[] = {{64, 32, 0, 0}, {32, 16, 0, 0}, {40, 20, 1024, 768}};

// Index, red, green, blue of the palette entries the picture uses.
constexpr uint8_t kPaletteSample[][4] = {
    {0, 0x00, 0x00, 0x00}, {4, 0x00, 0x00, 0x80},  {6, 0x00, 0x80, 0x80},  {7, 0xC0, 0xC0, 0xC0},
    {8, 0x80, 0x80, 0x80}, {14, 0x00, 0xFF, 0xFF}, {15, 0xFF, 0xFF, 0xFF},
};

// One element's pels as the composition sees them: AND and XOR mask bits and the colour index,
// at (x, y) counted from the top left of the picture.
struct ElementPels {
    const Reader& r;
    // The two offsets count from the start of the resource, not from the element.
    uint32_t n, maskBits, colourBits;

    uint32_t MaskRow() const { return RowBytes(n, 1); }
    bool MaskBit(uint32_t fileRow, uint32_t x) const {
        // The leftmost pel is the highest bit of its byte: x = 10 is in byte 1, shifted right by
        // 5.
        return (r.U8(maskBits + fileRow * MaskRow() + x / 8) >> (7 - x % 8)) & 1;
    }
    // The AND rows are the upper mask half, the XOR rows the lower.
    bool And(uint32_t x, uint32_t y) const { return MaskBit(2 * n - 1 - y, x); }
    // File rows run from the bottom up. With n = 32 the top picture row is file row 31 here and
    // row 63 in the AND half.
    bool Xor(uint32_t x, uint32_t y) const { return MaskBit(n - 1 - y, x); }
    uint8_t Colour(uint32_t x, uint32_t y) const {
        // Two pels share a byte, the even one in the high half: x = 5 is the low half of byte 2.
        uint8_t b = r.U8(colourBits + (n - 1 - y) * RowBytes(n, 4) + x / 2);
        return x % 2 ? b & 0x0F : b >> 4;
    }
    // The pel at a point of the unit square, so the same spot is found at every size.
    uint8_t ColourAt(double ux, double uy) const { return Colour(uint32_t(ux * n), uint32_t(uy * n)); }
    // The fractions must stay below 1.0, since 1.0 * n is one past the last pel.
    bool AndAt(double ux, double uy) const { return And(uint32_t(ux * n), uint32_t(uy * n)); }
};

TEST(ProgramIcon, BitmapArrayOfThreeColourIcons) {
    std::vector<uint8_t> bytes = LoadResource(RT_POINTER, ID_WINDOW);
    ASSERT_FALSE(bytes.empty());
    Reader r(bytes);

    size_t e = 0;
    for (size_t i = 0; i < std::size(kIconElements); ++i) {
        const ExpectedElement& x = kIconElements[i];
        SCOPED_TRACE("element " + std::to_string(i + 1) + ", " + std::to_string(x.size) + " pels");
        // Covers the fixed fields read below. The headers and the two mask colours end at 178, and
        // the 16 palette entries of 4 bytes each take the remaining 64.
        ASSERT_TRUE(r.Has(e, 178 + 64));
        EXPECT_EQ(r.U16(e), BFT_BITMAPARRAY);
        EXPECT_EQ(r.U32(e + 2), 92u);
        EXPECT_EQ(r.U16(e + 10), x.cxDisplay);
        EXPECT_EQ(r.U16(e + 12), x.cyDisplay);

        // Mask: "CI", 1 bit, double height, black and white.
        EXPECT_EQ(r.U16(e + 14), BFT_COLORICON);
        EXPECT_EQ(r.U32(e + 16), 78u);
        EXPECT_EQ(r.U16(e + 20), x.hotspot);
        EXPECT_EQ(r.U16(e + 22), x.hotspot);
        EXPECT_EQ(r.U32(e + 28), 64u);
        EXPECT_EQ(r.U32(e + 32), x.size);
        EXPECT_EQ(r.U32(e + 36), 2 * x.size);
        EXPECT_EQ(r.U16(e + 40), 1);
        EXPECT_EQ(r.U16(e + 42), 1);
        EXPECT_EQ(r.U32(e + 92), 0x00000000u);
        EXPECT_EQ(r.U32(e + 96), 0x00FFFFFFu);

        // Colour bitmap: 4 bits, the classic palette.
        EXPECT_EQ(r.U16(e + 100), BFT_COLORICON);
        EXPECT_EQ(r.U16(e + 106), x.hotspot);
        EXPECT_EQ(r.U16(e + 108), x.hotspot);
        EXPECT_EQ(r.U32(e + 114), 64u);
        EXPECT_EQ(r.U32(e + 118), x.size);
        EXPECT_EQ(r.U32(e + 122), x.size);
        EXPECT_EQ(r.U16(e + 126), 1);
        EXPECT_EQ(r.U16(e + 128), 4);
        EXPECT_EQ(r.U32(e + 146), 0u) << "cclrUsed 0: all 16 entries";
        for (const auto& [index, red, green, blue] : kPaletteSample) {
            // Entries are stored blue, green, red, then a fourth byte that is not checked. Index
            // 14 lies 56 bytes into the palette.
            size_t entry = e + 178 + 4 * index;
            EXPECT_EQ(r.U8(entry), blue);
            EXPECT_EQ(r.U8(entry + 1), green);
            EXPECT_EQ(r.U8(entry + 2), red);
        }

        ElementPels pels{r, x.size, r.U32(e + 24), r.U32(e + 110)};
        // Checking both bit areas as a whole first stops the test here, instead of letting the
        // loops below report failures pel by pel.
        ASSERT_TRUE(r.Has(pels.maskBits, pels.MaskRow() * 2 * x.size));
        ASSERT_TRUE(r.Has(pels.colourBits, RowBytes(x.size, 4) * x.size));
        for (uint32_t y = 0; y < x.size; ++y) {
            for (uint32_t px = 0; px < x.size; ++px) {
                // With no XOR bit set, the AND bit alone decides: 1 is transparent, 0 shows the
                // colour bitmap.
                ASSERT_FALSE(pels.Xor(px, y)) << "nothing inverts, at " << px << "," << y;
                if (pels.And(px, y)) {
                    ASSERT_EQ(pels.Colour(px, y), 0) << "transparent pels are colour 0";
                }
            }
        }
        // Transparent corners, the picture opaque.
        for (uint32_t corner : {0u, x.size - 1}) {
            EXPECT_TRUE(pels.And(0, corner));
            EXPECT_TRUE(pels.And(x.size - 1, corner));
        }
        EXPECT_FALSE(pels.AndAt(0.5, 0.5));
        // Dark blue ring over the upper left, teal diskette, dark grey shadow at the lower right.
        EXPECT_EQ(pels.ColourAt(0.115, 0.34), 4) << "ring, left of the lens";
        EXPECT_EQ(pels.ColourAt(0.34, 0.115), 4) << "ring, above the lens";
        // At 64, 32 and 40 pels this point is (6, 48), (3, 24) and (4, 30).
        EXPECT_EQ(pels.ColourAt(0.10, 0.75), 6) << "diskette, left of the label";
        EXPECT_EQ(pels.ColourAt(0.80, 0.45), 6) << "diskette, right of the glass";
        EXPECT_EQ(pels.ColourAt(0.90, 0.90), 8) << "shadow";
        EXPECT_EQ(pels.ColourAt(0.50, 0.75), 15) << "label";

        uint32_t next = r.U32(e + 6);
        if (i + 1 == std::size(kIconElements)) {
            EXPECT_EQ(next, 0u) << "offNext of the last element";
        } else {
            // Offsets count from the start of the resource and must lead forward, or an earlier
            // element would be read again.
            ASSERT_GT(next, e);
            e = next;
        }
    }
}

// The window icon is this resource read and composed by the program's own loader.
TEST(ProgramIcon, ComposedByTheProgramsLoader) {
    std::vector<uint8_t> bytes = LoadResource(RT_POINTER, ID_WINDOW);
    ASSERT_FALSE(bytes.empty());
    const HAB hab = WinInitialize(0);
    DecodedFile decoded;
    // Both backdrop colours are white, so a transparent pel must come out as 0xFFFFFF.
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), TRUE, BACKDROP{0xFFFFFF, 0xFFFFFF, 0}, decoded);
    const std::vector<DecodedImage>& images = decoded.images;
    // The index i also reads kIconElements, which has three entries, so another count must end the
    // test here.
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < images.size(); ++i) {
        const DecodedImage& image = images[i];
        const LONG n = static_cast<LONG>(kIconElements[i].size);
        SCOPED_TRACE("image " + std::to_string(n));
        // The lambda below computes its index from n, so an image of another size must not get
        // that far.
        ASSERT_EQ(image.cx, n);
        ASSERT_EQ(image.cy, n);
        EXPECT_TRUE(image.fColor);
        // Pels bottom row first; transparent pels show the white backdrop.
        auto at = [&](double ux, double uy) {
            // Rows follow each other without padding. For n = 32 the point (0.90, 0.90) is column
            // 28 and row 28 from the top, which is row 3 from the bottom and index 3 * 32 + 28 =
            // 124.
            return image.pels[static_cast<size_t>(n - 1 - LONG(uy * n)) * n + LONG(ux * n)];
        };
        EXPECT_EQ(at(0, 0), 0xFFFFFFu);
        EXPECT_EQ(at(0.99, 0.99), 0xFFFFFFu);
        // Pels are 0xRRGGBB, so these are palette entries 4, 6 and 8 of the previous test after
        // composition.
        EXPECT_EQ(at(0.115, 0.34), 0x000080u) << "ring";
        EXPECT_EQ(at(0.10, 0.75), 0x008080u) << "diskette";
        EXPECT_EQ(at(0.90, 0.90), 0x808080u) << "shadow";
    }
    WinTerminate(hab);
}

}  // namespace
