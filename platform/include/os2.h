// The whole platform API: include this one header.
#ifndef TARVELO_OS2_H
#define TARVELO_OS2_H

#include "os2def.h"
#include "pmbitmap.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "bsedos.h"

#endif
