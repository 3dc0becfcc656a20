// The handles the whole program shares: its anchor block and message queue, its main frame and
// client, and the two system pointers it shows while it works and after. Any room of the
// program may include this; the main window's code (app/) creates them.
#ifndef TARVELO_PROGRAM_HANDLES_H
#define TARVELO_PROGRAM_HANDLES_H

#include "os2.h"

extern HAB hab;
extern HMQ hmq;
extern HWND hwndFrame;
extern HWND hwndClient;
extern HPOINTER hptrWait;
extern HPOINTER hptrArrow;

#endif
