#include "program/handles.h"

HMQ hmq = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;
HWND hwndClient = NULLHANDLE;
HPOINTER hptrWait = NULLHANDLE;
HPOINTER hptrArrow = NULLHANDLE;
