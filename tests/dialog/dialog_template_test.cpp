// Dialog templates parsed from bytes: fields, classes, presentation parameters, and templates
// whose offsets, counts or length point outside their bytes.
#include "win/dialog_template.h"

#include <gtest/gtest.h>

#include "dialog/template_builder.h"
#include "pmwin.h"

namespace {

using dialog_test::BuildTemplate;
using dialog_test::Control;
using dialog_test::FontValue;
using dialog_test::FrameFlags;
using dialog_test::PresParams;
using dialog_test::TemplateItem;
using platform::win::DialogTemplate;
using platform::win::ParseDialogTemplate;

// Feeds template bytes to ParseDialogTemplate and checks which fields, classes and items come out.
// BuildTemplate lays out a 14-byte header, then 30-byte items with the frame first, then the data
// they point to. The damage tests overwrite single fields at offsets computed from that layout, so
// they depend on it exactly. A result without a value means that the frame could not be read,
// while an unusable control leaves an empty slot in controls.
std::optional<DialogTemplate> Parse(const std::vector<BYTE>& bytes) { return ParseDialogTemplate(bytes); }

TemplateItem Frame() {
    TemplateItem frame;
    frame.classNumber = 1;
    frame.text = "Title";
    frame.flStyle = 0x940000B0;
    frame.x = 8, frame.y = 30, frame.cx = 200, frame.cy = 92;
    frame.id = 1160;
    frame.presParams = PresParams({{PP_FONTNAMESIZE, FontValue("8.Helv")}});
    frame.ctlData = FrameFlags(FCF_TITLEBAR | FCF_SYSMENU);
    return frame;
}

TEST(DialogTemplate, ReadsFrameAndControlsInArrayOrder) {
    TemplateItem text = Control(5, "Top row", 0x80004001, 8, 72, 185, 16, 0xFFFF);
    text.presParams = PresParams({{PP_FOREGROUNDCOLORINDEX, std::string("\xFF\xFF\xFF\xFF", 4)}});
    // The negative x shows that positions are read as signed 16-bit values; read as unsigned, -135
    // would come out as 65401.
    TemplateItem button = Control(3, "OK", 0x80030000, -135, 5, 60, 12, DID_OK);
    auto parsed = Parse(BuildTemplate({Frame(), text, button}, 2));
    ASSERT_TRUE(parsed);
    // The focus index counts the frame as item 0, so 2 is the OK button, which is controls[1]
    // here.
    EXPECT_EQ(parsed->iItemFocus, 2);
    EXPECT_EQ(parsed->frame.text, "Title");
    EXPECT_EQ(parsed->frame.flStyle, 0x940000B0u);
    EXPECT_EQ(parsed->frame.cx, 200);
    EXPECT_EQ(parsed->frame.id, 1160);
    EXPECT_EQ(parsed->frame.predefinedClass, WC_FRAME);
    EXPECT_EQ(parsed->frame.flFrameCreateFlags, ULONG(FCF_TITLEBAR | FCF_SYSMENU));
    ASSERT_EQ(parsed->frame.presParams.size(), 1u);
    EXPECT_EQ(parsed->frame.presParams[0].id, ULONG(PP_FONTNAMESIZE));
    // The value keeps its terminating zero: six characters and the zero make 7 bytes, a length the
    // block offsets further down rely on.
    EXPECT_EQ(parsed->frame.presParams[0].value, std::vector<BYTE>({'8', '.', 'H', 'e', 'l', 'v', 0}));

    ASSERT_EQ(parsed->controls.size(), 2u);
    ASSERT_TRUE(parsed->controls[0] && parsed->controls[1]);
    const auto& first = *parsed->controls[0];
    EXPECT_EQ(first.predefinedClass, WC_STATIC);
    EXPECT_EQ(first.text, "Top row");
    EXPECT_EQ(first.flStyle, 0x80004001u);
    EXPECT_EQ(first.y, 72);
    EXPECT_EQ(first.id, 0xFFFF);
    ASSERT_EQ(first.presParams.size(), 1u);
    EXPECT_EQ(first.presParams[0].value.size(), 4u);
    EXPECT_FALSE(first.ctlDataOffset);
    const auto& second = *parsed->controls[1];
    EXPECT_EQ(second.predefinedClass, WC_BUTTON);
    EXPECT_EQ(second.x, -135) << "positions are signed";
    EXPECT_EQ(second.id, DID_OK);
    EXPECT_TRUE(second.presParams.empty());
}

TEST(DialogTemplate, ClassesByNameByNumberAndUnknown) {
    TemplateItem named;
    named.className = "ROPs";
    TemplateItem listbox = Control(7, std::nullopt, 0, 0, 0, 10, 10, 1);
    TemplateItem menu = Control(4, std::nullopt, 0, 0, 0, 10, 10, 2);  // menus are not created from templates
    TemplateItem noText = Control(5, "", 0, 0, 0, 10, 10, 3);
    auto parsed = Parse(BuildTemplate({Frame(), named, listbox, menu, noText}));
    ASSERT_TRUE(parsed);
    // The menu keeps its place as an empty slot, so an index into controls still matches the
    // item's position in the template.
    ASSERT_EQ(parsed->controls.size(), 4u);
    ASSERT_TRUE(parsed->controls[0] && parsed->controls[1] && parsed->controls[3]);
    EXPECT_EQ(parsed->controls[0]->className, "ROPs");
    EXPECT_EQ(parsed->controls[0]->predefinedClass, nullptr);
    EXPECT_EQ(parsed->controls[1]->predefinedClass, WC_LISTBOX);
    EXPECT_FALSE(parsed->controls[2]) << "a class number without a class leaves the item out";
    EXPECT_FALSE(parsed->controls[3]->text) << "cchText 0 means no text";
}

TEST(DialogTemplate, PresParamWalkStaysInsideTheBlock) {
    struct Case {
        const char* name;
        std::vector<BYTE> block;
        size_t entries;
    };
    const std::string font = FontValue("8.Helv");
    const std::string colour("\xFF\xFF\xFF\xFF", 4);
    std::vector<BYTE> overrun = PresParams({{PP_FONTNAMESIZE, font}, {PP_FOREGROUNDCOLORINDEX, colour}});
    // The block is a 4-byte cb followed by entries of id (4), length (4) and value. The first
    // entry takes 8 + 7 bytes, so the second starts at 19 and its length field is at 23.
    dialog_test::Put32(overrun, 4 + 8 + font.size() + 4, 1000);  // second entry claims 1000 bytes
    // The second argument of PresParams overrides cb. With 8 + 7 + 6 = 21, the first entry uses 15
    // and the 6 bytes left cannot hold the 8-byte head of the second. A huge cb must be held to
    // the template's bytes, and adding it to a 32-bit offset could wrap. Entries read before the
    // bad one are kept.
    const Case cases[] = {
        {"cb 0 applies nothing", PresParams({{PP_FONTNAMESIZE, font}}, 0), 0},
        {"two entries", PresParams({{PP_FONTNAMESIZE, font}, {PP_FOREGROUNDCOLORINDEX, colour}}), 2},
        {"cb short of the second entry", PresParams({{PP_FONTNAMESIZE, font}, {2, colour}}, 8 + 7 + 6), 1},
        {"cb beyond the template", PresParams({{PP_FONTNAMESIZE, font}}, 0xFFFFFFF0), 1},
        {"entry longer than the block", overrun, 1},
        {"cb of 3 leaves no room for an entry", PresParams({{PP_FONTNAMESIZE, font}}, 3), 0},
    };
    for (const Case& c : cases) {
        TemplateItem frame = Frame();
        frame.presParams = c.block;
        auto parsed = Parse(BuildTemplate({frame}));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->frame.presParams.size(), c.entries) << c.name;
        if (c.entries > 0) {
            EXPECT_EQ(parsed->frame.presParams[0].value.size(), font.size()) << c.name;
        }
    }
}

// A control whose parts lie outside the bytes is left out and the others stay; the frame item
// cannot be left out, so a damaged one leaves no template.
TEST(DialogTemplate, LeavesOutItemsThatReachOutsideTheBytes) {
    std::vector<BYTE> good =
        BuildTemplate({Frame(), Control(5, "abc", 0, 0, 0, 10, 10, 1), Control(5, "def", 0, 0, 0, 10, 10, 2)});
    ASSERT_TRUE(Parse(good));
    // The header fills bytes 0 to 13 and the frame item 14 to 43, so the first control starts at
    // 44.
    const size_t control = 14 + 30;
    struct Case {
        const char* name;
        size_t at;
        USHORT value;
        bool fTemplate;  // false: no template at all
    };
    // Offsets within an item: 4 is the length of the class name, 8 that of the text, 10 the text's
    // offset and 28 the control data's offset. The first case writes to 44 + 10 = 54 an offset
    // exactly one past the last byte.
    const Case cases[] = {
        {"text offset past the end", control + 10, static_cast<USHORT>(good.size()), true},
        {"text longer than the bytes", control + 8, 0xFFFF, true},
        {"class name longer than the bytes", control + 4, 0x2000, true},
        {"control data past the end", control + 28, 0xFFF0, true},
        {"frame text past the end", 14 + 10, 0xFFF0, false},
        {"frame control data past the end", 14 + 28, 0xFFF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bad = good;
        dialog_test::Put16(bad, c.at, c.value);
        auto parsed = Parse(bad);
        ASSERT_EQ(parsed.has_value(), c.fTemplate);
        if (!parsed) continue;
        ASSERT_EQ(parsed->controls.size(), 2u);
        EXPECT_FALSE(parsed->controls[0]);
        ASSERT_TRUE(parsed->controls[1]);
        EXPECT_EQ(parsed->controls[1]->text, "def");
    }

    std::vector<BYTE> manyChildren = good;
    dialog_test::Put16(manyChildren, 14 + 2, 0xFFFF);
    auto parsed = Parse(manyChildren);
    ASSERT_TRUE(parsed);
    // The claimed count is cut to the whole 30-byte slots after the header, less the frame; slots
    // that fall in the string area count too. A template of 150 bytes would give 136 / 30 = 4,
    // less 1, so 3.
    EXPECT_EQ(parsed->controls.size(), (good.size() - 14) / 30 - 1) << "as many items as the bytes hold";

    // Header and frame item need 44 bytes, and 43 are given.
    EXPECT_FALSE(Parse(std::vector<BYTE>(good.begin(), good.begin() + 14 + 29))) << "cut inside the frame item";
    EXPECT_FALSE(Parse({})) << "no bytes";
}

// cbTemplate smaller than the bytes: items and strings beyond it are not the template's.
TEST(DialogTemplate, ReadsNoFurtherThanCbTemplate) {
    TemplateItem frame = Control(1, std::nullopt, 0, 0, 0, 100, 50, 1);
    std::vector<BYTE> bytes =
        BuildTemplate({frame, Control(5, std::nullopt, 0, 0, 0, 10, 10, 11),
                       Control(5, std::nullopt, 0, 0, 0, 10, 10, 12), Control(5, "text", 0, 0, 0, 10, 10, 13)});
    struct Case {
        USHORT cbTemplate;
        std::vector<bool> present;  // per control, while inside the template
    };
    // A limit of 134 ends right after the four items, so the last control is there but its text is
    // not, which leaves an empty slot. At 133 that item lacks one byte and gets no slot at all. At
    // 74 the frame and one control remain.
    const Case cases[] = {
        {static_cast<USHORT>(bytes.size()), {true, true, true}},
        {14 + 30 * 4, {true, true, false}},  // the third control's text lies beyond
        {14 + 30 * 3 + 29, {true, true}},
        {14 + 30 * 2, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cbTemplate);
        std::vector<BYTE> cut = bytes;
        dialog_test::Put16(cut, 0, c.cbTemplate);
        auto parsed = Parse(cut);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->controls.size(), c.present.size());
        for (size_t i = 0; i < c.present.size(); ++i) EXPECT_EQ(parsed->controls[i].has_value(), c.present[i]) << i;
    }
    dialog_test::Put16(bytes, 0, 14 + 29);
    EXPECT_FALSE(Parse(bytes)) << "cbTemplate inside the frame item";
}

TEST(DialogTemplate, TextStopsAtAnEmbeddedZero) {
    std::vector<BYTE> bytes = BuildTemplate({Frame(), Control(5, "abcdef", 0, 0, 0, 10, 10, 1)});
    dialog_test::Put16(bytes, 14 + 30 + 8, 7);  // cchText one too many: takes in the terminator
    auto parsed = Parse(bytes);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(parsed->controls[0]);
    // The comparison covers the whole string, so a zero kept as a seventh character would fail it.
    EXPECT_EQ(parsed->controls[0]->text, "abcdef");
}

}  // namespace
