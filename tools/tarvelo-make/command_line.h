// The command line of tarvelo-make: options, inputs and the output file.
#ifndef TARVELO_TOOLS_MAKE_COMMAND_LINE_H
#define TARVELO_TOOLS_MAKE_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "iconwrite/iconwrite.h"

struct MakeOptions {
    std::vector<std::string> inputs;  // in the order given
    std::string output;
    IconWriteOptions write;  // its layout OS/2 2.x or 1.x as --format says, Windows with fToWindows
    bool fToWindows = false;
    std::vector<int32_t> sizes;  // --sizes: each input also scaled to side x side
    std::optional<uint32_t> rgbMatte;
    std::optional<uint32_t> rgbInvert;
    std::optional<std::pair<int32_t, int32_t>> hotspot;  // from the top-left pel
};

enum class CommandLine { Run, Help, Version, Bad };

extern const char kUsage[];

// Fills options from argv; on Bad, problem says what is wrong.
CommandLine ParseCommandLine(int argc, const char* const* argv, MakeOptions& options, std::string& problem);

#endif
