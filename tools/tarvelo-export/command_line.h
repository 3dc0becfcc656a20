// The command line of tarvelo-export: options, inputs and the output directory.
#ifndef TARVELO_TOOLS_EXPORT_COMMAND_LINE_H
#define TARVELO_TOOLS_EXPORT_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

enum class ReadAs { ByName, Icon, Pointer };

struct ExportOptions {
    std::vector<std::string> inputs;  // files and directories, in the order given
    std::string outDir;               // empty with fList
    ReadAs readAs = ReadAs::ByName;
    uint32_t rgbBackground = 0xFFFFFF;
    bool fAlpha = false;
    bool fQuiet = false;
    bool fList = false;        // describe the files only: no OUTDIR, no PNG files
    bool fNoPrograms = false;  // directories are searched for icon and pointer files only
    unsigned cJobs = 0;        // 0: one per online CPU
};

enum class CommandLine { Run, Help, Version, Bad };

extern const char kUsage[];

// Fills options from argv; on Bad, problem says what is wrong.
CommandLine ParseCommandLine(int argc, const char* const* argv, ExportOptions& options, std::string& problem);

#endif
