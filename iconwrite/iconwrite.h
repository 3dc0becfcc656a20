// The writer of icon and pointer files, the decoder's mirror: OS/2 1.x and 2.x single images and
// bitmap arrays, and Windows 3.x icons and cursors, made from pictures with alpha and inverting
// pels. What it writes reads back through iconfile/ as the pels it was given (after colour
// reduction, the reduced pels). It keeps no state: everything works on what it is handed.
#ifndef TARVELO_ICONWRITE_H
#define TARVELO_ICONWRITE_H

#include <cstdint>
#include <string>
#include <vector>

#include "iconfile/iconfile.h"

// One picture to write, top row first.
struct IconPicture {
    int32_t cx = 0;
    int32_t cy = 0;
    std::vector<uint32_t> argb;     // 0xAARRGGBB, not premultiplied
    std::vector<uint8_t> inverted;  // empty, or 1 for each pel that inverts the backdrop (argb ignored)
    bool fHotspot = false;          // a pointer's hotspot, counted from the top-left pel
    int32_t xHotspot = 0;
    int32_t yHotspot = 0;
};

enum class IconLayout { OS2v1, OS2v2, Windows };

struct IconWriteOptions {
    IconLayout layout = IconLayout::OS2v2;
    bool fPointer = false;  // a pointer (Windows: cursor) rather than an icon
    // 2, 16 (the standard 16-colour table), 256 or 24 bits per pel for every image; 0 for the
    // fewest that keep each image exact, and 256 reduced where none does.
    int cColours = 0;
    bool fDither = false;  // error diffusion where colours are reduced
    bool fAlpha = false;   // Windows: 32-bit entries that keep partial alpha
};

// Alpha below this is transparent; at or above it the pel shows its own colour.
constexpr uint32_t ALPHA_OPAQUE_FROM = 128;

// The sixteen colours, in the order real OS/2 files keep them, that 4-bit images are written with.
extern const uint32_t kStandardColours[16];

// The file of the pictures, in the order given: a single image for one, a bitmap array (Windows:
// a directory) for several. FALSE, with the reason in error, for no picture, more than the
// decoder shows (32), a size the layout cannot hold, or a reduction that fails.
bool WriteIconFile(const std::vector<IconPicture>& pictures, const IconWriteOptions& options,
                   std::vector<uint8_t>& file, std::string& error);

struct PictureSize {
    int32_t cx;
    int32_t cy;
};

// The picture scaled to each of sizes, in their order, by area averaging over premultiplied
// alpha, each target pel the mean of the source area it covers. A target pel at least half of
// whose area inverts, inverts. A hotspot moves with the pels.
std::vector<IconPicture> ScalePictures(const IconPicture& picture, const std::vector<PictureSize>& sizes);

// The picture scaled to fit a side x side square for each of sides, its aspect kept, centred in
// transparent pels.
std::vector<IconPicture> FitPictureToSquares(const IconPicture& picture, const std::vector<int32_t>& sides);

// Pels with partial alpha get their colour blended over rgbMatte (0x00RRGGBB); alpha stays.
void ApplyMatte(IconPicture& picture, uint32_t rgbMatte);

// Pels of exactly rgb (0x00RRGGBB) that would show (alpha 128 or more) become inverting.
void MakeColourInvert(IconPicture& picture, uint32_t rgb);

// The largest picture read from a PNG: more than an icon needs, to be scaled down.
constexpr uint32_t CXY_MAXPICTURE = 4096;

// The pictures of a file: a PNG file's one picture (at most CXY_MAXPICTURE on a side), or those
// of an icon or pointer file (OS/2 or Windows, any layout the decoder reads) in its order, read
// through iconfile/ with fIconFile as the viewer decides it: transparent and inverting pels as
// the masks say, a file's own alpha kept, a pointer's hotspot. FALSE, with the reason in error in
// words that follow the file's name, when it shows no image. Needs the process's anchor block
// (WinInitialize).
bool ReadPictures(const uint8_t* pb, size_t cb, bool fIconFile, std::vector<IconPicture>& pictures, std::string& error);

// The picture of one decoded image, from the image composed over white and over black: a pel
// that shows the same over both is opaque, whatever its mask bits say, one that shows the
// backdrop is transparent and one that shows its inverse inverts; others (the file's partial
// alpha) are as the image's RGBA picture says. Its hotspot is the image's.
IconPicture PictureOfImage(const DecodedImage& overWhite, const DecodedImage& overBlack);

#endif
