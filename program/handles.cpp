/*
 * Defines the program's shared handles, all null until they are set.
 */
#include "program/handles.h"

HAB hab = NULLHANDLE;
HMQ hmq = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;
HWND hwndClient = NULLHANDLE;
HPOINTER hptrWait = NULLHANDLE;
HPOINTER hptrArrow = NULLHANDLE;
