// Accelerator tables of frames (FCF_ACCELTABLE).
#ifndef TARVELO_PLATFORM_WIN_ACCEL_H
#define TARVELO_PLATFORM_WIN_ACCEL_H

#include <cstddef>
#include <vector>

#include "os2def.h"

namespace platform::win {

struct AccelEntry {
    USHORT fs = 0;  // AF_*
    USHORT key = 0;
    USHORT cmd = 0;
};

// Reads an accelerator table: USHORT cAccel, USHORT codepage, then cAccel entries of USHORT fs,
// key and cmd, all inside `size`; false for a table that does not fit.
bool ParseAccelTable(const BYTE* data, size_t size, std::vector<AccelEntry>* entries);

// Gives the frame the accelerators of its RT_ACCELTABLE resource `id`: each key posts WM_COMMAND
// (WM_SYSCOMMAND for AF_SYSCOMMAND, WM_HELP for AF_HELP) with CMDSRC_ACCELERATOR to the frame
// while its window is active. Keys Qt has no name for are left out. False when the resource is
// missing or damaged.
bool AddAccelTable(HWND hwndFrame, HMODULE hmod, ULONG id);

}  // namespace platform::win

#endif
