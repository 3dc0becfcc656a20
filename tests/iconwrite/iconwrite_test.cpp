// The writer against the decoder: what it writes reads back as the pels it was given, over white
// and over black, in every layout and kind; the real files through it; its array headers against
// a real array of the same images; colour reduction; and the changes the options make.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "iconfile/iconfile.h"
#include "iconwrite/iconwrite.h"

namespace {

namespace fs = std::filesystem;

constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};
constexpr BACKDROP kBlack = {0x000000, 0x000000, 0};
constexpr uint32_t kOpaque = 0xFF000000;

// What a pel of the picture shows over a plain backdrop: its colour, the backdrop where it is
// transparent, or the backdrop's inverse.
uint32_t Shown(const IconPicture& picture, size_t i, uint32_t rgbBackdrop) {
    if (!picture.inverted.empty() && picture.inverted[i]) return ~rgbBackdrop & 0xFFFFFF;
    return (picture.argb[i] >> 24) < ALPHA_OPAQUE_FROM ? rgbBackdrop : picture.argb[i] & 0xFFFFFF;
}

// The decoded image's pels, top row first.
std::vector<uint32_t> TopDown(const DecodedImage& image) {
    std::vector<uint32_t> pels;
    for (LONG y = image.cy - 1; y >= 0; --y)
        pels.insert(pels.end(), image.pels.begin() + (size_t)y * image.cx,
                    image.pels.begin() + (size_t)(y + 1) * image.cx);
    return pels;
}

DecodedFile Decode(const std::vector<uint8_t>& file, bool fIconFile, const BACKDROP& backdrop) {
    DecodedFile decoded;
    DecodeIconImages(file.data(), (ULONG)file.size(), fIconFile, backdrop, decoded);
    return decoded;
}

// Each image of the file shows over white and over black what the picture of the same place does.
void ExpectShows(const std::vector<uint8_t>& file, bool fIconFile, const std::vector<IconPicture>& pictures,
                 const std::string& what) {
    for (const BACKDROP& backdrop : {kWhite, kBlack}) {
        const DecodedFile decoded = Decode(file, fIconFile, backdrop);
        ASSERT_EQ(decoded.status, ICON_OK) << what;
        ASSERT_EQ(decoded.images.size(), pictures.size()) << what;
        for (size_t k = 0; k < pictures.size(); ++k) {
            const IconPicture& picture = pictures[k];
            ASSERT_EQ(decoded.images[k].cx, picture.cx) << what;
            ASSERT_EQ(decoded.images[k].cy, picture.cy) << what;
            const std::vector<uint32_t> pels = TopDown(decoded.images[k]);
            size_t cWrong = 0, iFirst = 0;
            for (size_t i = 0; i < pels.size(); ++i)
                if (pels[i] != Shown(picture, i, backdrop.rgbLight) && cWrong++ == 0) iFirst = i;
            EXPECT_EQ(cWrong, 0u) << what << ", image " << k << " over " << std::hex << backdrop.rgbLight
                                  << ": first at pel " << std::dec << iFirst << ", " << std::hex << pels[iFirst]
                                  << " for " << Shown(picture, iFirst, backdrop.rgbLight);
        }
    }
}

// A cx x cy picture whose pel i is colour(i); the last row holds two transparent and two inverting
// pels, and one of alpha 127 (transparent) and one of 128 (shown).
template <typename Colour>
IconPicture MakePicture(int32_t cx, int32_t cy, Colour colour) {
    IconPicture picture;
    picture.cx = cx;
    picture.cy = cy;
    for (int32_t i = 0; i < cx * cy; ++i) picture.argb.push_back(kOpaque | colour(i));
    picture.inverted.assign(picture.argb.size(), 0);
    const size_t iLast = (size_t)(cy - 1) * cx;
    picture.argb[iLast] = 0x00123456;
    picture.argb[iLast + 1] = 0x00000000;
    picture.inverted[iLast + 2] = picture.inverted[iLast + 3] = 1;
    picture.argb[iLast + 4] = 0x7F00FF00;
    picture.argb[iLast + 5] = 0x80000000 | (picture.argb[iLast + 5] & 0xFFFFFF);
    return picture;
}

IconPicture MonoPicture(int32_t side) {
    return MakePicture(side, side, [](int32_t i) { return (i / 3) % 2 ? 0xFFFFFFu : 0u; });
}
IconPicture StandardPicture(int32_t side) {
    return MakePicture(side, side, [](int32_t i) { return kStandardColours[(i / 2) % 16]; });
}
IconPicture Colours200Picture(int32_t side) {
    return MakePicture(side, side, [](int32_t i) { return (uint32_t)((i % 200) * 0x010307 + 0x102030) & 0xFFFFFF; });
}
// Every pel its own colour, more than 256 of them.
IconPicture TrueColourPicture(int32_t side) {
    return MakePicture(side, side, [](int32_t i) { return (uint32_t)(i * 0x00010305 + 0x203040) & 0xFFFFFF; });
}

struct RoundTrip {
    const char* name;
    IconPicture (*make)(int32_t);
    int cColours;
    uint16_t cBitCount;  // what the colour bitmap is written in; 1 for a monochrome image
};

const RoundTrip kRoundTrips[] = {
    {"mono", MonoPicture, 0, 1},
    {"16 standard colours", StandardPicture, 0, 4},
    {"200 colours", Colours200Picture, 0, 8},
    {"24-bit", TrueColourPicture, 24, 24},
};

TEST(IconWriteTest, RoundTripsShowThePelsGiven) {
    for (const RoundTrip& trip : kRoundTrips) {
        for (IconLayout layout : {IconLayout::OS2v1, IconLayout::OS2v2, IconLayout::Windows}) {
            for (bool fPointer : {false, true}) {
                for (size_t cImages : {1u, 2u}) {
                    std::vector<IconPicture> pictures = {trip.make(32)};
                    if (cImages == 2) pictures.push_back(trip.make(20));
                    pictures[0].fHotspot = true;
                    pictures[0].xHotspot = 3;
                    pictures[0].yHotspot = 5;
                    IconWriteOptions options;
                    options.layout = layout;
                    options.fPointer = fPointer;
                    options.cColours = trip.cColours;
                    std::vector<uint8_t> file;
                    std::string error;
                    const std::string what = std::string(trip.name) + ", layout " + std::to_string((int)layout) +
                                             (fPointer ? ", pointer, " : ", icon, ") + std::to_string(cImages);
                    ASSERT_TRUE(WriteIconFile(pictures, options, file, error)) << what << ": " << error;
                    ExpectShows(file, !fPointer, pictures, what);

                    const DecodedFile decoded = Decode(file, !fPointer, kWhite);
                    ASSERT_EQ(decoded.images.size(), cImages);
                    const ICONIMAGEINFO& info = decoded.images[0].info;
                    EXPECT_EQ(info.cBitCount, trip.cBitCount) << what;
                    EXPECT_EQ(decoded.format, layout == IconLayout::OS2v1   ? ICONFORMAT_OS2V1
                                              : layout == IconLayout::OS2v2 ? ICONFORMAT_OS2V2
                                                                            : ICONFORMAT_WINDOWS)
                        << what;
                    if (fPointer) {
                        EXPECT_TRUE(info.fHotspot) << what;
                        EXPECT_EQ(std::make_pair(info.xHotspot, info.yHotspot), std::make_pair(LONG{3}, LONG{5}))
                            << what;
                    }
                }
            }
        }
    }
}

// A Windows file keeps partial alpha in 32-bit entries with --alpha; an image that inverts keeps
// its masks, which alpha cannot say.
TEST(IconWriteTest, WindowsAlphaEntriesKeepPartialAlpha) {
    IconPicture soft = TrueColourPicture(16);
    soft.inverted.clear();
    for (size_t i = 0; i < soft.argb.size(); ++i) soft.argb[i] = (soft.argb[i] & 0xFFFFFF) | (uint32_t)(i % 256) << 24;
    const IconPicture inverting = StandardPicture(16);
    IconWriteOptions options;
    options.layout = IconLayout::Windows;
    options.fAlpha = true;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(WriteIconFile({soft, inverting}, options, file, error)) << error;
    const DecodedFile decoded = Decode(file, TRUE, kWhite);
    ASSERT_EQ(decoded.images.size(), 2u);
    EXPECT_EQ(decoded.images[0].info.cBitCount, 32);
    EXPECT_EQ(decoded.images[1].info.cBitCount, 4);
    EXPECT_GT(decoded.images[1].cInverted, 0u);
    const std::vector<uint8_t>& rgba = decoded.images[0].rgba;
    for (size_t i = 0; i < soft.argb.size(); ++i) ASSERT_EQ(rgba[4 * i + 3], soft.argb[i] >> 24) << i;
}

// Reduction keeps the masks and takes the colours from the table the count says.
TEST(IconWriteTest, ReductionKeepsMasksWithinTheColourCount) {
    struct Case {
        int cColours;
        size_t cMaxDistinct;
        bool fStandardOnly;
        uint16_t cBitCount;
    };
    const Case cases[] = {{0, 256, false, 8}, {256, 256, false, 8}, {16, 16, true, 4}, {2, 2, true, 1}};
    const IconPicture picture = TrueColourPicture(48);
    for (const Case& c : cases) {
        for (bool fDither : {false, true}) {
            IconWriteOptions options;
            options.cColours = c.cColours;
            options.fDither = fDither;
            std::vector<uint8_t> file;
            std::string error;
            ASSERT_TRUE(WriteIconFile({picture}, options, file, error)) << error;
            const DecodedFile overWhite = Decode(file, TRUE, kWhite), overBlack = Decode(file, TRUE, kBlack);
            ASSERT_EQ(overWhite.images.size(), 1u);
            EXPECT_EQ(overWhite.images[0].info.cBitCount, c.cBitCount);
            const std::vector<uint32_t> white = TopDown(overWhite.images[0]), black = TopDown(overBlack.images[0]);
            std::set<uint32_t> distinct;
            for (size_t i = 0; i < white.size(); ++i) {
                const bool fShows = Shown(picture, i, 0xFFFFFF) == Shown(picture, i, 0x000000);
                if (!fShows) {
                    ASSERT_EQ(white[i], Shown(picture, i, 0xFFFFFF)) << c.cColours << " pel " << i;
                    ASSERT_EQ(black[i], Shown(picture, i, 0x000000)) << c.cColours << " pel " << i;
                    continue;
                }
                ASSERT_EQ(white[i], black[i]) << c.cColours << " pel " << i;
                distinct.insert(white[i]);
                if (c.fStandardOnly) {
                    ASSERT_NE(std::find(kStandardColours, kStandardColours + 16, white[i]), kStandardColours + 16);
                }
            }
            EXPECT_LE(distinct.size(), c.cMaxDistinct);
            EXPECT_GT(distinct.size(), c.cMaxDistinct / 2) << c.cColours;
            if (fDither) continue;
            // Without diffusion every pel shows the colour of the result nearest to its own.
            auto distance = [](uint32_t a, uint32_t b) {
                int d = 0;
                for (int s = 0; s < 24; s += 8) {
                    const int e = (int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF);
                    d += e * e;
                }
                return d;
            };
            for (size_t i = 0; i < white.size(); ++i) {
                if (Shown(picture, i, 0xFFFFFF) != Shown(picture, i, 0x000000)) continue;
                const uint32_t rgb = picture.argb[i] & 0xFFFFFF;
                int dNearest = INT_MAX;
                for (uint32_t colour : distinct) dNearest = std::min(dNearest, distance(colour, rgb));
                ASSERT_EQ(distance(white[i], rgb), dNearest) << c.cColours << " pel " << i;
            }
        }
    }
}

TEST(IconWriteTest, RefusesWhatAFileCannotHold) {
    IconPicture wide = MonoPicture(16);
    wide.cx = 40000;
    wide.argb.resize((size_t)wide.cx * wide.cy);
    wide.inverted.clear();
    const std::vector<IconPicture> tooMany(33, MonoPicture(16));
    IconPicture short_ = MonoPicture(16);
    short_.argb.pop_back();
    for (const std::vector<IconPicture>& pictures : {std::vector<IconPicture>{}, tooMany, {wide}, {short_}}) {
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(WriteIconFile(pictures, IconWriteOptions(), file, error));
        EXPECT_FALSE(error.empty());
    }
}

// A wide picture keeps its aspect in the square, centred between transparent rows; a pel whose
// area inverts for the most part inverts, and the hotspot moves with the pels.
TEST(IconWriteTest, FittingToASquareKeepsTheAspect) {
    IconPicture wide;
    wide.cx = 64;
    wide.cy = 32;
    wide.argb.assign(64 * 32, 0xFF0000FF);
    wide.inverted.assign(wide.argb.size(), 0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 8; ++x) wide.inverted[(size_t)y * 64 + x] = 1;
    wide.fHotspot = true;
    wide.xHotspot = 32;
    wide.yHotspot = 16;
    const IconPicture square = FitPictureToSquares(wide, {16})[0];
    ASSERT_EQ(square.cx, 16);
    ASSERT_EQ(square.cy, 16);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const size_t i = (size_t)y * 16 + x;
            const bool fInside = y >= 4 && y < 12;
            EXPECT_EQ(square.inverted[i], fInside && x < 2) << x << "," << y;
            const uint32_t argbWanted = !fInside ? 0x00000000 : x < 2 ? square.argb[i] : 0xFF0000FF;
            EXPECT_EQ(square.argb[i], argbWanted) << x << "," << y;
        }
    }
    EXPECT_EQ(std::make_pair(square.xHotspot, square.yHotspot), std::make_pair(8, 8));
}

TEST(IconWriteTest, MatteAndInvertChangeOnlyThePelsTheyName) {
    IconPicture picture;
    picture.cx = 4;
    picture.cy = 1;
    picture.argb = {0x80FF0000, 0xFF00FF00, 0x4000FF00, 0x00000000};
    ApplyMatte(picture, 0x0000FF);
    // Partial alpha blends over blue and keeps its alpha; full and no alpha stay as they are.
    EXPECT_EQ(picture.argb, (std::vector<uint32_t>{0x8080007F, 0xFF00FF00, 0x400040BF, 0x00000000}));
    MakeColourInvert(picture, 0x00FF00);
    ASSERT_EQ(picture.inverted.size(), 4u);
    EXPECT_EQ(picture.inverted, (std::vector<uint8_t>{0, 1, 0, 0}));
}

// The real files, when they are there.
fs::path RealFilesDir() { return TARVELO_REAL_FILES_DIR; }

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool IsIconName(const fs::path& path) { return IsIconFileName(path.filename().c_str()) != FALSE; }

// What the real file's images show over white and over black, a file's own partial alpha taken as
// the writer takes it: shown from 128 on, else transparent.
std::vector<std::vector<uint32_t>> ShownByFile(const std::vector<uint8_t>& bytes, bool fIconFile,
                                               const BACKDROP& backdrop) {
    std::vector<std::vector<uint32_t>> shown;
    const DecodedFile overWhite = Decode(bytes, fIconFile, kWhite), overBlack = Decode(bytes, fIconFile, kBlack);
    const DecodedFile& over = backdrop.rgbLight == kWhite.rgbLight ? overWhite : overBlack;
    for (size_t k = 0; k < over.images.size(); ++k) {
        const std::vector<uint32_t> white = TopDown(overWhite.images[k]), black = TopDown(overBlack.images[k]);
        std::vector<uint32_t> pels = TopDown(over.images[k]);
        const std::vector<uint8_t>& rgba = over.images[k].rgba;
        for (size_t i = 0; i < pels.size(); ++i) {
            const bool fPartial = white[i] != black[i] && !(white[i] == 0xFFFFFF && black[i] == 0) &&
                                  !(white[i] == 0 && black[i] == 0xFFFFFF);
            if (fPartial)
                pels[i] = rgba[4 * i + 3] < ALPHA_OPAQUE_FROM
                              ? backdrop.rgbLight
                              : (uint32_t)(rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2]);
        }
        shown.push_back(std::move(pels));
    }
    return shown;
}

std::vector<uint8_t> Rewrite(const std::vector<uint8_t>& bytes, bool fIconFile, IconLayout layout) {
    std::vector<IconPicture> pictures;
    std::string error;
    EXPECT_TRUE(ReadPictures(bytes.data(), bytes.size(), fIconFile, pictures, error)) << error;
    IconWriteOptions options;
    options.layout = layout;
    options.fPointer = !fIconFile;
    options.cColours = 24;
    std::vector<uint8_t> file;
    EXPECT_TRUE(WriteIconFile(pictures, options, file, error)) << error;
    return file;
}

// Every real file made into OS/2 2.x shows what it showed; every OS/2 one made into a Windows
// file and back, inverting pels and hotspots included.
TEST(IconWriteTest, RealFilesRoundTrip) {
    if (!fs::is_directory(RealFilesDir())) GTEST_SKIP() << RealFilesDir() << " is missing";
    size_t cFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(RealFilesDir())) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::vector<uint8_t> bytes = ReadFile(entry.path());
        const bool fIconFile = IsIconName(entry.path());
        const DecodedFile original = Decode(bytes, fIconFile, kWhite);
        std::vector<std::vector<uint8_t>> made = {Rewrite(bytes, fIconFile, IconLayout::OS2v2)};
        if (original.format != ICONFORMAT_WINDOWS)
            made.push_back(Rewrite(Rewrite(bytes, fIconFile, IconLayout::Windows), fIconFile, IconLayout::OS2v2));
        for (const std::vector<uint8_t>& file : made) {
            for (const BACKDROP& backdrop : {kWhite, kBlack})
                EXPECT_EQ(ShownByFile(file, fIconFile, backdrop), ShownByFile(bytes, fIconFile, backdrop))
                    << entry.path().filename() << " over " << backdrop.rgbLight;
            const DecodedFile rewritten = Decode(file, fIconFile, kWhite);
            ASSERT_EQ(rewritten.images.size(), original.images.size());
            for (size_t k = 0; k < original.images.size(); ++k) {
                const ICONIMAGEINFO &was = original.images[k].info, &is = rewritten.images[k].info;
                if (!IsPointerImage(was)) continue;
                EXPECT_EQ(std::make_pair(is.xHotspot, is.yHotspot), std::make_pair(was.xHotspot, was.yHotspot))
                    << entry.path().filename() << " " << k;
            }
        }
        ++cFiles;
    }
    EXPECT_GT(cFiles, 0u);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | ((uint32_t)b[off + 3] << 24);
}

// The header fields of each element (array fields, and for both file headers the type, sizes,
// hotspot, offset of the bits and information header) except the colour tables.
std::vector<std::vector<uint32_t>> ArrayHeaderFields(const std::vector<uint8_t>& b) {
    std::vector<std::vector<uint32_t>> elements;
    for (size_t off = 0;;) {
        std::vector<uint32_t> fields = {Get32(b, off) & 0xFFFF, Get32(b, off + 2), Get32(b, off + 6),
                                        Get32(b, off + 10)};
        const size_t offMask = off + 14;
        auto AddFileHeader = [&](size_t at) {
            for (size_t k = 0; k < 78; k += 2) fields.push_back(b[at + k] | (b[at + k + 1] << 8));
        };
        AddFileHeader(offMask);
        const uint32_t usType = Get32(b, offMask) & 0xFFFF;
        if (usType == BFT_COLORICON || usType == BFT_COLORPOINTER) AddFileHeader(offMask + 78 + 8);
        elements.push_back(fields);
        const uint32_t offNext = Get32(b, off + 6);
        if (offNext == 0) return elements;
        off = offNext;
    }
}

// A real 2.x array's images, written again: header for header the same, offsets and display
// sizes included. Its 16-colour images take their colours from the standard table first, so that
// they are written in 4 bits as they are there.
TEST(IconWriteTest, ArrayHeadersAsARealArrays) {
    const fs::path real = RealFilesDir() / "cdcreator__tutorial.ICO";
    if (!fs::exists(real)) GTEST_SKIP() << real << " is missing";
    const std::vector<uint8_t> bytes = ReadFile(real);
    std::vector<IconPicture> pictures;
    std::string error;
    ASSERT_TRUE(ReadPictures(bytes.data(), bytes.size(), TRUE, pictures, error)) << error;
    const DecodedFile decoded = Decode(bytes, TRUE, kWhite);
    for (size_t k = 0; k < pictures.size(); ++k) {
        if (decoded.images[k].info.cBitCount != 4) continue;
        for (uint32_t& argb : pictures[k].argb) {
            const uint32_t* nearest =
                std::min_element(kStandardColours, kStandardColours + 16, [&](uint32_t a, uint32_t b) {
                    auto Distance = [&](uint32_t c) {
                        int d = 0;
                        for (int s = 0; s < 24; s += 8)
                            d += std::abs((int)((c >> s) & 0xFF) - (int)((argb >> s) & 0xFF));
                        return d;
                    };
                    return Distance(a) < Distance(b);
                });
            argb = (argb & 0xFF000000) | *nearest;
        }
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteIconFile(pictures, IconWriteOptions(), file, error)) << error;
    EXPECT_EQ(ArrayHeaderFields(file), ArrayHeaderFields(bytes));
    EXPECT_EQ(file.size(), bytes.size());
}

}  // namespace
