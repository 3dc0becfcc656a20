/*
 * Turns the arguments into ExportOptions in a single pass and tells the caller whether to run,
 * print a text or report a problem. Names are gathered in order while options are stored as they
 * are met. Rules that involve several arguments, the clash of options and the number of names, are
 * checked after the loop, so the order of the arguments does not matter to them. When the result
 * is not Run, options may be partly filled.
 */
#include "command_line.h"

#include <cstring>

#include "common/option_values.h"

const char kUsage[] =
    "usage: tarvelo-export [OPTIONS] INPUT... OUTDIR\n"
    "       tarvelo-export --list [OPTIONS] INPUT...\n"
    "  Writes the composed images of icon and pointer files as PNG files and describes them\n"
    "  in JSON on stdout. An INPUT is a file or a directory; directories are searched for\n"
    "  .ico, .ptr and .cur files and for programs (.exe, .dll, .drv), and their images go to\n"
    "  OUTDIR/<path in the directory>/NN.png. One file alone writes OUTDIR/00.png, 01.png, ...\n"
    "  A program's icon and pointer resources go to OUTDIR/<file>/<type>-<id>/NN.png (one\n"
    "  program alone: OUTDIR/<type>-<id>/NN.png).\n"
    "  --list               describe the files in JSON without writing PNG files\n"
    "  --no-programs        leave the programs in directories out\n"
    "  --as icon|pointer    convert every Windows file as an icon or as a cursor\n"
    "                       (default: an icon when its name ends in .ico)\n"
    "  --background RRGGBB  the colour that transparent pels show (default FFFFFF)\n"
    "  --alpha              write RGBA: each pel's alpha, the file's own where it has one\n"
    "                       (not with --background)\n"
    "  -j, --jobs N         convert N files at once (default: one per CPU, at most one\n"
    "                       for every 4 files)\n"
    "  -q, --quiet          no progress bar and no summary\n"
    "  -h, --help           show this text\n"
    "      --version        show the version\n"
    "  --                   what follows are names, even when they begin with -\n";

namespace {

constexpr unsigned kMaxJobs = 1024;

// Digits only, so a sign or a space is refused. Four characters at most keep c at or below 9999,
// which cannot overflow; "0016" gives 16, while "0" and "1025" fail the range check. *pcJobs is
// written only on success.
bool ParseJobs(const std::string& text, unsigned* pcJobs) {
    if (text.empty() || text.size() > 4) return false;
    unsigned c = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        c = c * 10 + static_cast<unsigned>(ch - '0');
    }
    if (c == 0 || c > kMaxJobs) return false;
    *pcJobs = c;
    return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, ExportOptions& options, std::string& problem) {
    std::vector<std::string> names;
    bool fBackground = false;
    bool fOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An empty argument and a lone "-" are shorter than two characters and count as names.
        if (fOptionsEnd || arg.size() < 2 || arg[0] != '-') {
            names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            fOptionsEnd = true;
            continue;
        }
        // Returns at once, so mistakes in later arguments go unreported, while one in an earlier
        // argument has already ended the parse.
        if (arg == "-h" || arg == "--help") return CommandLine::Help;
        if (arg == "--version") return CommandLine::Version;
        if (arg == "--list") {
            options.fList = true;
            continue;
        }
        if (arg == "--no-programs") {
            options.fNoPrograms = true;
            continue;
        }
        if (arg == "--alpha") {
            options.fAlpha = true;
            continue;
        }
        if (arg == "-q" || arg == "--quiet") {
            options.fQuiet = true;
            continue;
        }
        std::string value;
        const char* pszOption =
            TakeAnyOptionValue(arg, {"--as", "--background", "--jobs", "-j"}, argc, argv, i, value, problem);
        // Arguments that match no flag above end up here, and problem is left as the call set it.
        if (!pszOption) return CommandLine::Bad;
        if (std::strcmp(pszOption, "--as") == 0) {
            if (value != "icon" && value != "pointer") {
                problem = "--as takes icon or pointer";
                return CommandLine::Bad;
            }
            options.readAs = value == "icon" ? ReadAs::Icon : ReadAs::Pointer;
        } else if (std::strcmp(pszOption, "--background") == 0) {
            if (!ParseRgb(value, &options.rgbBackground)) {
                problem = "--background takes six hex digits, RRGGBB";
                return CommandLine::Bad;
            }
            // Kept apart from the colour, because an explicit FFFFFF looks the same as the
            // default.
            fBackground = true;
        } else if (!ParseJobs(value, &options.cJobs)) {
            problem = "-j takes a number of files from 1 to " + std::to_string(kMaxJobs);
            return CommandLine::Bad;
        }
    }
    if (fBackground && options.fAlpha) {
        problem = "--alpha and --background exclude each other: with --alpha, inverted pels show as over white";
        return CommandLine::Bad;
    }
    // Listing needs one name; otherwise the last name is the output directory, so two are needed.
    if (names.size() < (options.fList ? 1u : 2u)) {
        problem = options.fList ? "at least one INPUT is needed" : "at least one INPUT and the OUTDIR are needed";
        return CommandLine::Bad;
    }
    // The names "a b out" give the inputs a and b and the output directory out. This has to happen
    // before the names are moved into inputs.
    if (!options.fList) {
        options.outDir = names.back();
        names.pop_back();
    }
    options.inputs = std::move(names);
    return CommandLine::Run;
}
