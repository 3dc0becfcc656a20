// Colours: the default table by index, RGB mode and back, attribute validation and the reset
// colour of a memory presentation space.
#include <gtest/gtest.h>

#include "gpi_fixture.h"

namespace {

using namespace gpitest;

// A 1 x 1 display bitmap in its own memory PS, for reading the colour a call produces.
struct Pel {
    MemoryPS ps;
    HBITMAP hbm;
    // The grey start value matches no colour the table test expects, so a fill that reported
    // success without drawing would show up there.
    Pel() {
        hbm = ColourBitmap(ps.hps, 1, 1, {0x777777});
        GpiSetBitmap(ps.hps, hbm);
    }
    // The bitmap is deselected before it is deleted. This body runs before the member ps is
    // destroyed, so the PS handle still exists here.
    ~Pel() {
        GpiSetBitmap(ps.hps, NULLHANDLE);
        GpiDeleteBitmap(hbm);
    }
    uint32_t Filled(LONG colour) {
        RECTL all{0, 0, 1, 1};
        // A refused fill gives 0xDEAD, which no test here expects as a real colour, so one
        // comparison covers both the result and the pel.
        if (!WinFillRect(ps.hps, &all, colour)) return 0xDEAD;
        // SelectedPels returns an empty vector on failure; at() then throws and fails the test,
        // where [] would read out of bounds.
        return SelectedPels(ps.hps, 1, 1).at(0);
    }
};

TEST(Colour, DefaultTableByIndex) {
    const struct {
        LONG index;
        uint32_t rgb;
    } table[] = {
        {CLR_WHITE, 0xFFFFFF},   {CLR_BLACK, 0x000000},    {CLR_BACKGROUND, 0xFFFFFF}, {CLR_BLUE, 0x0000FF},
        {CLR_RED, 0xFF0000},     {CLR_PINK, 0xFF00FF},     {CLR_GREEN, 0x00FF00},      {CLR_CYAN, 0x00FFFF},
        {CLR_YELLOW, 0xFFFF00},  {CLR_NEUTRAL, 0x000000},  {CLR_DARKGRAY, 0x808080},   {CLR_DARKBLUE, 0x000080},
        {CLR_DARKRED, 0x800000}, {CLR_DARKPINK, 0x800080}, {CLR_DARKGREEN, 0x008000},  {CLR_DARKCYAN, 0x008080},
        {CLR_BROWN, 0x808000},   {CLR_PALEGRAY, 0xCCCCCC}, {CLR_DEFAULT, 0x000000},
    };
    Pel pel;
    for (const auto& entry : table) EXPECT_EQ(pel.Filled(entry.index), entry.rgb) << "index " << entry.index;
    EXPECT_EQ(pel.Filled(16), 0xDEADu) << "no such index";
    EXPECT_EQ(pel.Filled(0x808080), 0xDEADu) << "not an RGB value in index mode";
}

TEST(Colour, RgbModeAndBack) {
    Pel pel;
    ASSERT_TRUE(GpiCreateLogColorTable(pel.ps.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    EXPECT_EQ(pel.Filled(0xC9C9C9), 0xC9C9C9u);
    EXPECT_EQ(pel.Filled(CLR_PALEGRAY), 0x00000Fu) << "15 is an RGB value now";
    EXPECT_EQ(pel.Filled(CLR_WHITE), 0xFFFFFFu) << "the negative indexes keep their meaning";
    EXPECT_EQ(pel.Filled(0x1000000), 0xDEADu);
    // The reset has to bring back index mode: 15 gives 0xCCCCCC again, not the RGB value 0x00000F.
    ASSERT_TRUE(GpiCreateLogColorTable(pel.ps.hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
    EXPECT_EQ(pel.Filled(CLR_PALEGRAY), 0xCCCCCCu);
    LONG own[] = {0x123456};
    EXPECT_FALSE(GpiCreateLogColorTable(pel.ps.hps, 0, LCOLF_CONSECRGB, 0, 1, own)) << "own tables are not offered";
}

TEST(Colour, AttributesAreValidatedAndQueried) {
    MemoryPS ps;
    EXPECT_EQ(GpiQueryColor(ps.hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackColor(ps.hps), CLR_DEFAULT);
    EXPECT_TRUE(GpiSetColor(ps.hps, CLR_WHITE));
    EXPECT_TRUE(GpiSetBackColor(ps.hps, CLR_BLACK));
    // A refused value must leave the attribute as it was, so the queries below still expect white
    // and black.
    EXPECT_FALSE(GpiSetColor(ps.hps, 0x808080));
    EXPECT_FALSE(GpiSetBackColor(ps.hps, -6));
    EXPECT_EQ(GpiQueryColor(ps.hps), CLR_WHITE);
    EXPECT_EQ(GpiQueryBackColor(ps.hps), CLR_BLACK);
    // Validation follows the mode at the time of the call: the 0x808080 refused above is accepted
    // once the PS is in RGB mode.
    GpiCreateLogColorTable(ps.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    EXPECT_TRUE(GpiSetColor(ps.hps, 0x808080));
    EXPECT_EQ(GpiQueryColor(ps.hps), 0x808080);
}

TEST(Colour, MemoryPsErasesToWhiteInEitherMode) {
    Pel pel;
    // With red and blue set, an erase that used either attribute would not leave white.
    GpiSetColor(pel.ps.hps, CLR_RED);
    GpiSetBackColor(pel.ps.hps, CLR_BLUE);
    ASSERT_TRUE(GpiErase(pel.ps.hps));
    EXPECT_EQ(SelectedPels(pel.ps.hps, 1, 1).at(0), 0xFFFFFFu);
    GpiCreateLogColorTable(pel.ps.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // Paints over the white left by the first erase; without this the second check would pass even
    // if GpiErase did nothing.
    pel.Filled(0x123456);
    ASSERT_TRUE(GpiErase(pel.ps.hps));
    EXPECT_EQ(SelectedPels(pel.ps.hps, 1, 1).at(0), 0xFFFFFFu);
}

}  // namespace
