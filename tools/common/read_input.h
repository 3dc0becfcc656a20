// The whole of a file named on a tool's command line or found in a directory it searches, with
// the loader's checks: a regular file of at most CB_MAXICONFILE bytes. The name is opened as the
// bytes it is (a backslash is part of a name, not a separator), and the open never blocks on a
// pipe.
#ifndef TARVELO_TOOLS_COMMON_READ_INPUT_H
#define TARVELO_TOOLS_COMMON_READ_INPUT_H

#include <string>
#include <vector>

#include "iconfile/iconfile.h"

// bytes is left empty unless ICON_OK.
ICONSTATUS ReadInputFile(const std::string& path, std::vector<BYTE>& bytes);

#endif
