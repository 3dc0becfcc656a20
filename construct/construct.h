// The construction view: mouse button 2 or Enter on an image of the client shows how it is put
// together.
#ifndef TARVELO_CONSTRUCT_H
#define TARVELO_CONSTRUCT_H

#include "os2.h"
#include "program/view.h"

extern POINTL ptlColumn1;  // lower-left corners of the bottom row's cells, dialog coordinates
extern POINTL ptlColumn2;  // colour images only
extern POINTL ptlColumn3;
// Each cell is sizlCell large: the image's cx x cy times lCellZoom, divided by lCellShrink (1
// unless the image is too large for the screen even at 1). The top row lies 10 pels above.
extern LONG lCellZoom;
extern LONG lCellShrink;
extern SIZEL sizlCell;

// The hit test: the index of the first image whose rectangle holds the point of a mouse message
// of the client (mp1), or -1 for none.
LONG ImageFromPoint(MPARAM mp1);

// Runs the construction dialog of the selected image, iSelImage, modally.
void ShowConstruction(void);

MRESULT ConstructionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
