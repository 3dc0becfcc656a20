// The decoder of icon and pointer files: recognition, the readers of the OS/2 layouts, the
// Windows converters and the composition of each image. It keeps no state of its own: everything
// works on what it is handed, so that files can be decoded on several threads at once, and what
// it decodes belongs to the caller (the viewer's table, a tool's list of pels).
#ifndef TARVELO_ICONFILE_H
#define TARVELO_ICONFILE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "os2.h"

#define MAX_IMAGES 32

// Larger files are not read at all: no icon comes near it.
#define CB_MAXICONFILE (64u << 20)

// What images are composed over: rgbLight alone when cxSquare is 0, else a checkerboard of
// cxSquare x cxSquare squares, rgbLight in the lower-left corner. Colours are 0x00RRGGBB.
typedef struct _BACKDROP {
    ULONG rgbLight;
    ULONG rgbDark;
    LONG cxSquare;
} BACKDROP;
typedef const BACKDROP* PCBACKDROP;

// How loading a file went.
typedef enum _ICONSTATUS {
    ICON_OK,
    ICON_NOTFOUND,     // no such file or directory
    ICON_NOTAFILE,     // a directory, device, pipe or other file that is not a regular file
    ICON_UNREADABLE,   // cannot be opened or read in full
    ICON_TOOLARGE,     // over the 64 MiB read limit
    ICON_NOTICONFILE,  // not an icon or pointer file
    ICON_NOIMAGES      // read and recognised, but no image could be shown
} ICONSTATUS;

// The layout a file was read in. A Windows file is read through its conversion into OS/2 2.x.
typedef enum _ICONFORMAT {
    ICONFORMAT_UNKNOWN,  // not an icon or pointer file
    ICONFORMAT_OS2V1,
    ICONFORMAT_OS2V2,
    // A single monochrome image as early OS/2 samples wrote it, without cbFix (the 8-byte header of
    // the 1.x one, known only by its sizes adding up to the file's length); it reads as OS/2 1.x.
    ICONFORMAT_OS2EARLY,
    ICONFORMAT_WINDOWS
} ICONFORMAT;

// The shortest OS/2 2.x information header a file may hold: cbFix, cx, cy, planes and bit count.
// The fields past its cbFix read as 0.
#define CB_MININFOHEADER2 16

// How an OS/2 file's first bytes give its version, for the recognizer and for the patterns the
// desktop knows the files by (the MIME package, the gdk-pixbuf loader's signatures): the cbSize
// of the first header at offset 2, which tools set to that header's size, or else (some old tools
// wrote the file's length there) the cbFix of the first information header, at offset 14 of a
// single image and 28 of an array, whose first element's type word is at offset 14. Both are
// 32-bit little-endian values from cbLow to cbHigh; cbSize is looked at first.
typedef struct _OS2SIZEPATTERN {
    BOOL fCbFix;  // the value is the first information header's cbFix; else cbSize at offset 2
    ULONG cbLow;
    ULONG cbHigh;
    ICONFORMAT format;
} OS2SIZEPATTERN;

inline constexpr OS2SIZEPATTERN aOs2SizePatterns[] = {
    {FALSE, sizeof(BITMAPFILEHEADER), sizeof(BITMAPFILEHEADER), ICONFORMAT_OS2V1},
    {FALSE, sizeof(BITMAPARRAYFILEHEADER), sizeof(BITMAPARRAYFILEHEADER), ICONFORMAT_OS2V1},
    {FALSE, sizeof(BITMAPFILEHEADER2), sizeof(BITMAPFILEHEADER2), ICONFORMAT_OS2V2},
    {FALSE, sizeof(BITMAPARRAYFILEHEADER2), sizeof(BITMAPARRAYFILEHEADER2), ICONFORMAT_OS2V2},
    {TRUE, sizeof(BITMAPINFOHEADER), sizeof(BITMAPINFOHEADER), ICONFORMAT_OS2V1},
    {TRUE, CB_MININFOHEADER2, sizeof(BITMAPINFOHEADER2), ICONFORMAT_OS2V2},
};
#define OFF_ICONCBSIZE 2
#define OFF_SINGLECBFIX 14
#define OFF_ARRAYELEMENTTYPE 14
#define OFF_ARRAYCBFIX 28

// The bytes of a file's start that RecognizeIconFile looks at.
#define CB_ICONFILEHEAD 32

// What the first bytes of a file say it is: the cbHead bytes at pbHead (CB_ICONFILEHEAD of them,
// or the whole file when it is shorter) and the whole file's length cbFile, 0 when it is not known
// (a pipe; only the early layout needs it). An OS/2 file begins with the type word of an image
// ("IC", "CI", "PT", "CP") or of an array ("BA") and gives its version as aOs2SizePatterns says;
// a Windows file with the word 0, its type (1 icon, 2 cursor) and a count of entries other than 0.
// Every reader of files decides by it: the loader, the modules, the thumbnailer.
ICONFORMAT RecognizeIconFile(const BYTE* pbHead, ULONG cbHead, uint64_t cbFile);

// TRUE for the layouts of OS/2 files.
inline BOOL IsOS2IconFormat(ICONFORMAT format) {
    return format == ICONFORMAT_OS2V1 || format == ICONFORMAT_OS2V2 || format == ICONFORMAT_OS2EARLY;
}

// What kind of image it is: in an OS/2 file the type word of its mask header ("IC", "CI", "PT",
// "CP"; any other word, shown as a monochrome image, counts as an icon); in a Windows file the
// type its directory gives (1 icon, 2 cursor).
typedef enum _ICONIMAGETYPE {
    IMAGETYPE_ICON,
    IMAGETYPE_COLORICON,
    IMAGETYPE_POINTER,
    IMAGETYPE_COLORPOINTER,
    IMAGETYPE_WINICON,
    IMAGETYPE_WINCURSOR
} ICONIMAGETYPE;

// What the file says of one image it shows.
typedef struct _ICONIMAGEINFO {
    ICONIMAGETYPE type;
    LONG iElement;     // its array element (0 for a single image) or Windows directory entry
    USHORT cBitCount;  // bits per pel: 1 for a monochrome image; a Windows entry's own depth, a
                       // PNG entry's from its header (8-bit RGBA: 32)
    ULONG cColors;     // entries of its colour table: 2 for a monochrome image, 0 without a table
    LONG cxDisplay;    // the display size its array element names; 0 = any (and for single images
    LONG cyDisplay;    // and Windows files)
    BOOL fPng;         // a Windows entry stored as a PNG
    // The pel it points with, counted from the top-left pel (x to the right, y down) as X11,
    // gdk-pixbuf and Qt count it, and moved inside the image where the file puts it outside.
    // fHotspot is FALSE, and the rest 0, for an image that holds none: a Windows icon entry.
    BOOL fHotspot;
    LONG xHotspot;
    LONG yHotspot;
    // The hotspot as the file writes it: an OS/2 header (every image of an OS/2 file has one)
    // counts y from the bottom row (fFileFromBottom), a Windows cursor entry from the top.
    LONG xFileHotspot;
    LONG yFileHotspot;
    BOOL fFileFromBottom;
} ICONIMAGEINFO;

// Sets the hotspot of info for an image of cx x cy pels from the values its file gives.
void SetFileHotspot(ICONIMAGEINFO& info, LONG xFile, LONG yFile, BOOL fFromBottom, LONG cx, LONG cy);

// A pointer image, an OS/2 "PT" or "CP" or a Windows cursor entry: its hotspot is what it points
// with, which the viewer marks and image libraries are told of. An icon's hotspot is only listed.
BOOL IsPointerImage(const ICONIMAGEINFO& info);

// An array element or Windows directory entry that was walked over and not shown.
typedef struct _SKIPPEDIMAGE {
    LONG iElement;   // as ICONIMAGEINFO's
    PCSZ pszReason;  // why, in words that follow "element N" or "entry N": "lies outside the file"
} SKIPPEDIMAGE;

// Room for every element a walk can skip: those a walk passes over, those a Windows conversion
// leaves out, and the converted ones the readers skip in turn.
#define MAX_SKIPPED (4 * MAX_IMAGES)

// What the bitmaps (mask, colour and composed image) of all the images of one file may take
// together; an image that would go past it is skipped. The largest real files need a few MiB.
#define CB_MAXIMAGEBITMAPS (16u << 20)

// One image's bitmaps as the readers make them, and what the file says of it.
typedef struct _ICONBITMAPS {
    HBITMAP hbmImage;  // the composed image, cx x cy, display format
    HBITMAP hbmMask;   // 1 bit per pel, cx x 2cy: upper half ANDed, lower half XORed
    HBITMAP hbmColor;  // cx x cy, or NULLHANDLE for a monochrome image (and, when the readers
                       // compose no image, for one drawn by its alpha pels, whose pels suffice)
    LONG cx;
    LONG cy;
    ICONIMAGEINFO info;
    // The file's own pels for an image whose transparency is an alpha channel (a 32-bit Windows
    // entry with alpha, or a PNG entry): cx x cy of B, G, R, A, bottom row first, from new[]. The
    // masks hold it to 1 bit (AND where alpha is below half); the composition blends by it. NULL
    // for every other image.
    PBYTE pbAlphaPels;
} ICONBITMAPS;

// The images of one file as the readers fill it, with its format and the backdrop they are
// composed over. Entries 0 to cEntries - 1 are valid, the rest are zero.
typedef struct _ICONTABLE {
    ICONBITMAPS aEntries[MAX_IMAGES];
    LONG cEntries;
    SKIPPEDIMAGE aSkipped[MAX_SKIPPED];  // in the order they were walked over
    LONG cSkipped;
    ULONG cbBitmaps;  // what the bitmaps of its images take, at most CB_MAXIMAGEBITMAPS
    ICONFORMAT format;
    BACKDROP backdrop;
    BOOL fComposed;  // the readers compose each hbmImage over backdrop; else they leave it NULLHANDLE
    // While a converted Windows file is read: the alpha pels of its elements, by element, which
    // the readers give the entries they make; NULL for other elements, and outside the read. The
    // blocks the conversion made among them are in papbOwnPels, and the first entry made from
    // each takes the block itself; any other is copied.
    const BYTE* apbAlphaPels[MAX_IMAGES];
    std::vector<std::unique_ptr<BYTE[]>>* papbOwnPels;
} ICONTABLE;
typedef ICONTABLE* PICONTABLE;

// TRUE when the text from the name's last "." on is ".ico" in any ASCII letter case; FALSE when
// the name has no ".". This decides fIconFile for the viewer's Open command and the export tool.
BOOL IsIconFileName(PCSZ pszName);

// TRUE when the name begins with "file:" in any letter case: it is meant as a URI, not a path.
BOOL IsFileUri(PCSZ psz);

// The path of a file URI, written over pszOut when it is not NULL (a path is never longer than
// its URI, so it may be the URI itself). "file:///P" and "file://localhost/P" name P on this
// machine; "%XX" stands for the byte XX. FALSE for a URI of another host, a bad escape, an escaped
// zero byte, or a query or fragment part.
BOOL DecodeFileUri(PCSZ pszUri, PSZ pszOut);

// Words that follow a file's name to say why it shows nothing, e.g. "is not an icon or pointer
// file"; "" for ICON_OK.
PCSZ DescribeIconStatus(ICONSTATUS status);

// Reads the whole file into a block from malloc, *ppb, of *pcb bytes, which the caller frees;
// on any other status than ICON_OK nothing is allocated.
ICONSTATUS ReadIconFile(PCSZ pszFileName, PBYTE* ppb, PULONG pcb);

// Recognises the cb bytes at pb (any layout: OS/2 1.x and 2.x, single images and arrays, Windows
// icons and cursors) and fills *ptbl with the bitmaps of their images composed over *pbd, which
// then belong to the caller (DeleteIconBitmaps). With pbd NULL no image is composed (hbmImage is
// NULLHANDLE), for a caller that composes the pels itself; the same images are taken and skipped.
// fIconFile selects the Windows converter (icon or cursor). ICON_OK, ICON_NOTICONFILE or
// ICON_NOIMAGES; the table is filled either way.
ICONSTATUS DecodeIconBitmaps(const BYTE* pb, ULONG cb, BOOL fIconFile, PCBACKDROP pbd, PICONTABLE ptbl);

// Deletes the bitmaps of one image, the mask first, and frees its alpha pels.
void DeleteImageBitmaps(const ICONBITMAPS& entry);

// Deletes the bitmaps of the table's entries and empties it.
void DeleteIconBitmaps(PICONTABLE ptbl);

// Composes hbmMask (and hbmColor, unless NULLHANDLE) over the backdrop into a new cx x cy
// display bitmap: ((backdrop AND upper mask half) OR colour) XOR lower mask half. With
// pbAlphaPels (ICONBITMAPS's), each pel is instead its colour blended over the backdrop by its
// alpha a: colour x a + backdrop x (1 - a), rounded. Neither bitmap may be selected into a
// presentation space; both stay the caller's. NULLHANDLE on failure.
HBITMAP ComposeImage(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, PCBACKDROP pbd,
                     const BYTE* pbAlphaPels = nullptr);

// One decoded image in the two forms its readers take: composed over a backdrop, and as a
// picture with transparency.
struct DecodedImage {
    LONG cx = 0;
    LONG cy = 0;
    BOOL fColor = FALSE;  // it has colours of its own (a colour bitmap or the file's alpha pels)
    ICONIMAGEINFO info = {};
    // Composed over the backdrop asked for: 0x00RRGGBB, bottom row first, cx a row; what the
    // viewer shows.
    std::vector<uint32_t> pels;
    // The picture that every program writing pels takes (PNG files, the image modules, the
    // clipboard): R, G, B, A bytes, top row first, 4 cx bytes a row, not premultiplied. An image
    // with the file's own alpha has its own colours and that alpha, not blended; any other has
    // its composed pels, alpha 0 where the mask is transparent (AND 1, XOR 0), else 255, so that
    // inverting pels look as over the backdrop.
    std::vector<uint8_t> rgba;
    ULONG cInverted = 0;     // pels with AND 1 and XOR 1, which invert the backdrop
    ULONG cTransparent = 0;  // pels of alpha 0
};

// The index of the image that stands for a file shown at lSize pels (a thumbnail; an image
// library that gives one image): the smallest whose longer side is at least lSize, else the
// largest; among images of one size the one with the most colours (colour before monochrome,
// then the most bits per pel, then the most distinct opaque colours), then the first. -1 for no
// image.
LONG ChooseThumbnailImage(const std::vector<DecodedImage>& images, LONG lSize);

// The images of one file as DecodeIconImages gives them.
struct DecodedFile {
    ICONSTATUS status = ICON_NOTICONFILE;  // ICON_OK, ICON_NOTICONFILE or ICON_NOIMAGES
    ICONFORMAT format = ICONFORMAT_UNKNOWN;
    std::vector<DecodedImage> images;
    std::vector<SKIPPEDIMAGE> skipped;  // by iElement
};

// One decoded image read back from its bitmaps (hbmImage composed over the backdrop); FALSE
// when they cannot be read.
BOOL QueryBitmapPels(const ICONBITMAPS& entry, DecodedImage& image);

// Decodes the cb bytes at pb as DecodeIconBitmaps does, over the backdrop given, into pels.
void DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, const BACKDROP& backdrop, DecodedFile& out);

// How many images the cb bytes at pb list, recognised as format: the elements of a bitmap array
// (its chain followed while their headers lie in the file), the entries a Windows directory
// counts, 1 for a single image, 0 for a file of no format. The decoder shows MAX_IMAGES at most.
LONG CountListedImages(const BYTE* pb, ULONG cb, ICONFORMAT format);

// The window system's icon decoder (WinSetIconDecoder): the pictures (DecodedImage's rgba) of
// the images of an icon file, inverting pels as over white.
void DecodeWindowIcon(const BYTE* pb, ULONG cb, std::vector<ICONPICTURE>& pictures);

// PNG data, as a Windows file's PNG entries and tarvelo-make's PNG files hold it: one reader for
// both, with one walk of the chunks and one set of limits.

// TRUE when the cb bytes at pb begin with the PNG signature.
BOOL IsPngData(const BYTE* pb, ULONG cb);

// What the PNG's header chunk states.
struct PNGHEADER {
    ULONG cx;
    ULONG cy;
    BYTE cBitDepth;
    BYTE bColorType;
    BOOL fInterlaced;
};

// The PNG's header chunk, read from the first 29 bytes alone; FALSE when they hold none.
BOOL ReadPngHeader(const BYTE* pb, ULONG cb, PNGHEADER* phdr);

// Bits per pel as the header states them (bit depth times channels: 8-bit RGBA is 32); 0 for a
// depth or colour type that does not exist.
USHORT PngBitsPerPel(const PNGHEADER& hdr);

// Decodes the PNG whose header ReadPngHeader gave into cx x cy 32-bit B, G, R, A pels at pbPels,
// bottom row first, as a bitmap stores them, the alpha not applied to the colour. FALSE when its
// data cannot be decoded. Of the cb bytes, no chunk is read from the first whose length runs past
// them on, and of the ancillary chunks only those that change the pels (gamma, colour space).
BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels);

#endif
