/*
 * Defines the shared view state, starting unselected at zoom 1.
 */
#include "program/view.h"

LONG iSelImage = -1;
LONG lZoom = 1;
const LONG alZoomSteps[C_ZOOMSTEPS] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
