// Graphics engine: device contexts, presentation spaces, colours, bitmaps, blits, lines and fills.
#ifndef TARVELO_PMGPI_H
#define TARVELO_PMGPI_H

#include "os2def.h"
#include "pmbitmap.h"

// Results.
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)
#define HBM_ERROR ((HBITMAP)-1)

// Colour indexes of the default colour table.
#define CLR_ERROR (-255L)
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// GpiCreateLogColorTable formats.
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L
#define LCOLF_PALETTE 4L

// Raster operations: 8-bit codes over pattern (0xF0), source (0xCC) and destination (0xAA).
#define ROP_SRCCOPY 0x00CCL
#define ROP_SRCPAINT 0x00EEL
#define ROP_SRCAND 0x0088L
#define ROP_SRCINVERT 0x0066L
#define ROP_SRCERASE 0x0044L
#define ROP_NOTSRCCOPY 0x0033L
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY 0x00C0L
#define ROP_MERGEPAINT 0x00BBL
#define ROP_PATCOPY 0x00F0L
#define ROP_PATPAINT 0x00FBL
#define ROP_PATINVERT 0x005AL
#define ROP_DSTINVERT 0x0055L
#define ROP_ZERO 0x0000L
#define ROP_ONE 0x00FFL

// Blit options.
#define BBO_OR 0L
#define BBO_AND 1L
#define BBO_IGNORE 2L

// GpiCreateBitmap options.
#define CBM_INIT 0x0004L

// GpiCreatePS options.
#define PU_ARBITRARY 0x0004L
#define PU_PELS 0x0008L
#define PU_LOMETRIC 0x000CL
#define GPIF_DEFAULT 0L
#define GPIF_SHORT 0x0100L
#define GPIF_LONG 0x0200L
#define GPIT_NORMAL 0L
#define GPIT_MICRO 0x1000L
#define GPIA_NOASSOC 0L
#define GPIA_ASSOC 0x4000L

// DevOpenDC types.
#define OD_QUEUED 2L
#define OD_DIRECT 5L
#define OD_INFO 6L
#define OD_METAFILE 7L
#define OD_MEMORY 8L
#define DEV_ERROR 0L
#define DEV_OK 1L

typedef PSZ* PDEVOPENDATA;

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
HMF DevCloseDC(HDC hdc);

// DevQueryCaps items: the resolution, in pels per inch, that fonts are made for on the device.
// It is 96 on a display at its natural scale, 144 on one scaled to 150 %.
#define CAPS_HORIZONTAL_FONT_RES 22L
#define CAPS_VERTICAL_FONT_RES 23L
// Fills alArray with lCount items from lStart; items it does not know are 0. FALSE for a DC
// that is not open.
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiAssociate(HPS hps, HDC hdc);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiErase(HPS hps);

BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);

BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray);
HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable);
BOOL GpiDeleteBitmap(HBITMAP hbm);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
// Copies rows of the bitmap selected in hps, bottom row first, rows padded to 4 bytes, in the
// cBitCount pbmiInfoTable asks (24, 32, or 1 for a monochrome bitmap, whose table it fills in).
// Returns the number of rows copied, or GPI_ALTERROR.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);
// Raster operations without a source (ROP_DSTINVERT, ROP_PATCOPY, ROP_PATINVERT) over the target
// rectangle of the first two points; hpsSource must be NULLHANDLE.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);
// This platform's own call for composing icons and pointers in one pass over the rows. Into the
// cx x cy display bitmap selected in the memory PS hps it draws what these would: a fill with
// rgbLight, or, when cxSquare > 0, a checkerboard of cxSquare x cxSquare squares with rgbLight in
// the lower-left corner and rgbDark beside it; then, unstretched, the upper half of hbmMask blitted
// with ROP_SRCAND, hbmColor (unless NULLHANDLE) with ROP_SRCPAINT and the lower half of hbmMask
// with ROP_SRCINVERT, the 1 bits of a monochrome source taking the PS's foreground colour and its
// 0 bits its background colour. Only for a monochrome hbmMask of cx x 2cy and a display hbmColor
// of cx x cy, neither of them the target: for anything else it draws nothing and returns FALSE,
// and the caller draws with the fill and the blits themselves.
BOOL GpiComposeIconImage(HPS hps, HBITMAP hbmMask, HBITMAP hbmColor, ULONG rgbLight, ULONG rgbDark, LONG cxSquare);
// The same composition of an image of cx x cy written into memory instead of a bitmap: pulPels
// gets cx x cy pels of 0x00RRGGBB, bottom row first, a mask's 1 bits taking rgbOne and its 0 bits
// rgbZero. For the same bitmaps only, else FALSE with nothing written.
BOOL GpiComposeIconPels(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, ULONG rgbLight, ULONG rgbDark,
                        LONG cxSquare, ULONG rgbOne, ULONG rgbZero, PULONG pulPels);
// The same two calls for an icon whose pels carry an alpha channel: the backdrop as above, and
// over it the cx x cy B, G, R, A pels at pbPels (bottom row first, 4 bytes each, no padding)
// blended by their alpha, each pel colour x a + backdrop x (1 - a), rounded. Into the display
// bitmap selected in the memory PS hps, its size being cx x cy, or into pulPels. FALSE, with
// nothing drawn, when hps has no display bitmap selected or there is no memory for a row.
BOOL GpiBlendIconImage(HPS hps, const BYTE* pbPels, ULONG rgbLight, ULONG rgbDark, LONG cxSquare);
BOOL GpiBlendIconPels(const BYTE* pbPels, LONG cx, LONG cy, ULONG rgbLight, ULONG rgbDark, LONG cxSquare,
                      PULONG pulPels);

BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);
LONG GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);

#endif
