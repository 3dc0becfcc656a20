// The construction view: mouse button 2 or Enter on an image of the client shows how it is put
// together.
#ifndef TARVELO_CONSTRUCT_H
#define TARVELO_CONSTRUCT_H

#include "os2.h"
#include "program/view.h"

extern POINTL ptlColumn1;  // lower-left corners of the bottom row's images, dialog coordinates
extern POINTL ptlColumn2;  // colour images only
extern POINTL ptlColumn3;

// The hit test: the index of the first image whose rectangle holds the point of a mouse message
// of the client (mp1), or -1 for none.
LONG ImageFromPoint(MPARAM mp1);

// Runs the construction dialog of the selected image, iSelImage, modally.
void ShowConstruction(void);

MRESULT ConstructionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
