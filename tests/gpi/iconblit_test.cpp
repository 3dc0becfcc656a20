// GpiComposeIconImage: what it draws with the PS's colours over a checkerboard, and the bitmaps it
// leaves to the general fill and blits.
#include <gtest/gtest.h>

#include "gpi_fixture.h"

namespace {

using namespace gpitest;

// A 2 x 2 image over squares of one pel: the AND half (upper rows) keeps the backdrop where its
// bit is 1, the XOR half (lower rows) inverts, and the mask bits take the PS's colours.
TEST(ComposeIconImage, DrawsTheBackdropAndTheMaskHalvesInThePSColours) {
    MemoryPS ps;
    HBITMAP target = ColourBitmap(ps.hps, 2, 2, {0, 0, 0, 0});
    HBITMAP mask = MonoBitmap(ps.hps, {"01", "00", "11", "10"});  // XOR rows, then AND rows
    GpiSetBitmap(ps.hps, target);
    const uint32_t L = 0x808080, D = 0x202020;
    GpiSetColor(ps.hps, CLR_WHITE);
    GpiSetBackColor(ps.hps, CLR_BLACK);
    EXPECT_TRUE(GpiComposeIconImage(ps.hps, mask, NULLHANDLE, L, D, 1));
    EXPECT_EQ(SelectedPels(ps.hps, 2, 2), (std::vector<uint32_t>{L, D ^ 0xFFFFFF, D, 0}));

    // 1 bits green and 0 bits blue.
    GpiCreateLogColorTable(ps.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps.hps, 0x00FF00);
    GpiSetBackColor(ps.hps, 0x0000FF);
    EXPECT_TRUE(GpiComposeIconImage(ps.hps, mask, NULLHANDLE, L, D, 1));
    EXPECT_EQ(SelectedPels(ps.hps, 2, 2), (std::vector<uint32_t>{0x0080FF, 0x00DF00, 0x0020FF, 0x00007F}));
    GpiSetBitmap(ps.hps, NULLHANDLE);
    GpiDeleteBitmap(target);
    GpiDeleteBitmap(mask);
}

// Sources of another size, a monochrome target, a source that is the target, no bitmap: nothing
// is drawn and the caller is told to take the general path.
TEST(ComposeIconImage, LeavesOtherBitmapsToTheGeneralPath) {
    MemoryPS ps;
    const std::vector<uint32_t> grey(4, 0x777777);
    HBITMAP target = ColourBitmap(ps.hps, 2, 2, grey);
    HBITMAP mask = MonoBitmap(ps.hps, {"00", "00", "00", "00"});
    HBITMAP shortMask = MonoBitmap(ps.hps, {"00", "00", "00"});
    HBITMAP narrowMask = MonoBitmap(ps.hps, {"0", "0", "0", "0"});
    HBITMAP colour = ColourBitmap(ps.hps, 2, 2, grey);
    HBITMAP wideColour = ColourBitmap(ps.hps, 3, 2, std::vector<uint32_t>(6, 0));
    HBITMAP monoTarget = MonoBitmap(ps.hps, {"00", "00"});
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, mask, colour, 0, 0, 0)) << "no bitmap selected";
    GpiSetBitmap(ps.hps, target);
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, shortMask, colour, 0, 0, 0));
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, narrowMask, colour, 0, 0, 0));
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, mask, wideColour, 0, 0, 0));
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, mask, target, 0, 0, 0)) << "the target itself";
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, mask, 0x60000FFFu, 0, 0, 0)) << "a stale handle";
    EXPECT_FALSE(GpiComposeIconImage(NULLHANDLE, mask, colour, 0, 0, 0));
    EXPECT_EQ(SelectedPels(ps.hps, 2, 2), grey);
    GpiSetBitmap(ps.hps, monoTarget);
    EXPECT_FALSE(GpiComposeIconImage(ps.hps, mask, NULLHANDLE, 0, 0, 0)) << "a monochrome target";
    GpiSetBitmap(ps.hps, NULLHANDLE);
    for (HBITMAP hbm : {target, mask, shortMask, narrowMask, colour, wideColour, monoTarget}) GpiDeleteBitmap(hbm);
}

}  // namespace
