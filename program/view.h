// What the main window shows of its file, which other rooms read: the selected image and the
// zoom. The main window's code (app/) sets them.
#ifndef TARVELO_PROGRAM_VIEW_H
#define TARVELO_PROGRAM_VIEW_H

#include "os2.h"

// The selected image of the main window (an index into the image table), -1 when none. The
// construction view, the properties and Copy act on it.
extern LONG iSelImage;

// Screen pels per image pel in the main window: a whole number from 1 to ZOOM_MAX, one of
// alZoomSteps unless Fit in Window chose another.
extern LONG lZoom;

#define ZOOM_MAX 32
#define C_ZOOMSTEPS 10
extern const LONG alZoomSteps[C_ZOOMSTEPS];

#endif
