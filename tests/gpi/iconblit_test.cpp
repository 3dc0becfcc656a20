// GpiComposeIconImage: what it draws with the PS's colours over a checkerboard, and the bitmaps it
// leaves to the general fill and blits. GpiBlendIconPels: the blend of every alpha over a
// checkerboard.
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

// Rows of 8-pel blocks all opaque, all clear and mixed, then a part block, from pels at an odd
// address: each pel is colour x a + backdrop x (1 - a), rounded, over squares of 3 pels.
TEST(BlendIconPels, BlendsEveryPelByItsAlphaWhateverItsBlock) {
    constexpr LONG cx = 29, cy = 4;
    const uint32_t light = 0xF0E0D0, dark = 0x102030;
    std::vector<BYTE> bytes(1 + 4 * cx * cy);
    BYTE* pb = bytes.data() + 1;
    std::vector<uint32_t> expected;
    for (LONG y = 0; y < cy; ++y) {
        for (LONG x = 0; x < cx; ++x) {
            const uint32_t i = static_cast<uint32_t>(y * cx + x);
            const uint32_t a = x < 8 ? 255 : x < 16 ? 0 : (i * 37 + y) % 256;
            const uint32_t colour = (i * 2654435761u) & 0xFFFFFF;
            BYTE* p = pb + 4 * i;
            p[0] = static_cast<BYTE>(colour);
            p[1] = static_cast<BYTE>(colour >> 8);
            p[2] = static_cast<BYTE>(colour >> 16);
            p[3] = static_cast<BYTE>(a);
            const uint32_t backdrop = (x / 3 + y / 3) % 2 ? dark : light;
            uint32_t pel = 0;
            for (int shift : {0, 8, 16}) {
                const uint32_t c = (colour >> shift) & 0xFF, b = (backdrop >> shift) & 0xFF;
                pel |= ((c * a + b * (255 - a) + 127) / 255) << shift;
            }
            expected.push_back(pel);
        }
    }
    std::vector<ULONG> pels(cx * cy);
    ASSERT_TRUE(GpiBlendIconPels(pb, cx, cy, light, dark, 3, pels.data()));
    EXPECT_EQ(std::vector<uint32_t>(pels.begin(), pels.end()), expected);
}

}  // namespace
