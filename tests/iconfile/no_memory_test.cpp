// Running out of memory while loading and decoding: an image whose bitmaps or pels find none is
// skipped, the others come out whole, and nothing throws. Large allocations are made to fail by
// this program's own operator new, so it is built only without the sanitizers, which bring theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "gpi/gpi_testing.h"
#include "iconfile/iconfile.h"
#include "program/handles.h"
#include "program/images.h"
#include "support/icon_builder.h"

namespace {

// While not 0, every allocation of at least this many bytes fails.
size_t cbFailFrom = 0;

}  // namespace

// GCC takes the frees below for frees of memory from new; here new comes from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t cb) {
    if (cbFailFrom != 0 && cb >= cbFailFrom) throw std::bad_alloc();
    if (void* p = std::malloc(cb ? cb : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace gt = platform::gpi::testing;

// A 1024 x 1024 colour image, whose composed bitmap needs 4 MiB, between two small ones.
fixture::Bytes LargeBetweenSmall() {
    fixture::Os2Image small;
    small.type = BFT_COLORICON;
    small.colourBitCount = 4;
    fixture::Os2Image large = small;
    large.cx = large.cy = 1024;
    return fixture::Os2Array(fixture::Os2::V2, {small, large, small});
}

TEST(NoMemory, TheImageThatFindsNoneIsSkippedAndTheOthersLoad) {
    if (hab == NULLHANDLE) hab = WinInitialize(0);
    const size_t bitmaps = gt::LiveBitmaps(), spaces = gt::LivePresentationSpaces(), dcs = gt::LiveDeviceContexts();
    const fixture::Bytes file = LargeBetweenSmall();
    const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};

    cbFailFrom = 1u << 20;
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, white, decoded);
    const ICONSTATUS status = LoadIconBuffer(file.data(), static_cast<ULONG>(file.size()), TRUE);
    cbFailFrom = 0;
    EXPECT_EQ(decoded.status, ICON_OK);
    ASSERT_EQ(decoded.images.size(), 2u);
    EXPECT_EQ(decoded.images[1].cx, 32);
    EXPECT_EQ(status, ICON_OK);
    EXPECT_EQ(cImages, 2);

    // Made while there was memory, the large image's pels cannot be read once there is none.
    ASSERT_EQ(LoadIconBuffer(file.data(), static_cast<ULONG>(file.size()), TRUE), ICON_OK);
    ASSERT_EQ(cImages, 3);
    DecodedImage image;
    cbFailFrom = 1u << 20;
    EXPECT_FALSE(QueryImagePels(1, image));
    EXPECT_TRUE(image.pels.empty());
    EXPECT_TRUE(QueryImagePels(2, image));
    cbFailFrom = 0;
    EXPECT_EQ(image.pels.size(), 32u * 32u);

    ReleaseIconFile();
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps);
    EXPECT_EQ(gt::LivePresentationSpaces(), spaces);
    EXPECT_EQ(gt::LiveDeviceContexts(), dcs);
}

}  // namespace
