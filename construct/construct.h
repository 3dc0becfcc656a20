// The construction view: mouse button 2 on an image of the client shows how it is put together.
#ifndef TARVELO_CONSTRUCT_H
#define TARVELO_CONSTRUCT_H

#include "os2.h"

extern LONG iSelImage;
extern POINTL ptlColumn1;  // lower-left corners of the bottom row's images, dialog coordinates
extern POINTL ptlColumn2;  // colour images only
extern POINTL ptlColumn3;

// mp1 of the client's WM_BUTTON2DOWN: runs the dialog for the first image under the pointer.
void HitTestImages(MPARAM mp1);

MRESULT ConstructionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
