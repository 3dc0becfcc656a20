/*
 * ParseCommandLine reads argv in one pass, gathering names and storing options, with TakeValueOf
 * checking and converting the options that carry a value. Only after the pass does it split the
 * last name off as the output and test how options combine, so their order on the command line
 * does not matter there. The kind of file is settled late, from --icon or --pointer or else from
 * the output's name, and the hotspot test depends on it. On Bad, options may already be partly
 * filled.
 */
#include "command_line.h"

#include <strings.h>

#include <cstring>

#include "common/option_values.h"
#include "iconfile/iconfile.h"

// main prints this on stdout for --help and on stderr after a problem. Its lists of values repeat
// what TakeValueOf accepts, so the two change together.
const char kUsage[] =
    "usage: tarvelo-make [OPTIONS] INPUT... OUTPUT\n"
    "  Makes an OS/2 icon or pointer file (or with --to windows a Windows icon or cursor) of the\n"
    "  images of the INPUTs, in the order given: a PNG file is one image, an icon, pointer or\n"
    "  cursor file (OS/2 or Windows) gives each of its images. OUTPUT's name decides the kind:\n"
    "  .ico an icon, .ptr or .cur a pointer.\n"
    "  --to os2|windows       the family written (default os2)\n"
    "  --format 2.x|1.x       the OS/2 version (default 2.x)\n"
    "  --icon, --pointer      the kind, whatever OUTPUT's name\n"
    "  --colours 2|16|256|24  the colours of every image: black and white, the 16 standard colours,\n"
    "                         256 of its own or 24 bits (default: the fewest that keep each image\n"
    "                         exact, else 256 reduced)\n"
    "  --dither               error diffusion where colours are reduced\n"
    "  --sizes N,N,...        each input as one image of each size, N x N pels, e.g. 16,20,32,40:\n"
    "                         its own of that size if it has one, else its largest, scaled\n"
    "  --matte RRGGBB         blend partly transparent pels over this colour first\n"
    "  --invert RRGGBB        pels of exactly this colour invert the screen\n"
    "  --hotspot X,Y          a pointer's hotspot, from the top-left pel (default: the input's,\n"
    "                         else the centre)\n"
    "  --alpha                Windows: 32-bit images that keep partial transparency\n"
    "  -h, --help             show this text\n"
    "      --version          show the version\n"
    "  --                     what follows are names, even when they begin with -\n"
    "  Pels with alpha below 128 are transparent.\n";

namespace {

// The --sizes message in TakeValueOf spells this limit out as 1024 and has to follow any change
// here.
constexpr int32_t CXY_MAXSIZE = 1024;
constexpr int32_t XY_MAXHOTSPOT = 32767;

// A whole number from lMin to lMax, all of text.
bool ParseNumber(const std::string& text, int32_t lMin, int32_t lMax, int32_t* pl) {
    // At most six digits keep l at or below 999999, so the sum below cannot overflow; a limit
    // above that could not be reached. Leading zeros count as digits, so "0000016" is refused.
    if (text.empty() || text.size() > 6) return false;
    int32_t l = 0;
    for (char ch : text) {
        // Signs and spaces are refused here too, so no negative number gets through.
        if (ch < '0' || ch > '9') return false;
        l = l * 10 + (ch - '0');
    }
    if (l < lMin || l > lMax) return false;
    *pl = l;
    return true;
}

// For "16,32" the first comma is at 2, giving "16", and the next search starts at 3 and finds
// none, so the rest, "32", is the last side. An empty item, as in "16,,32" or after a trailing
// comma, fails in ParseNumber. Sides are appended to what sizes already holds, so a second --sizes
// adds to the first.
bool ParseSizes(const std::string& text, std::vector<int32_t>& sizes) {
    size_t iStart = 0;
    for (;;) {
        const size_t iComma = text.find(',', iStart);
        int32_t side;
        if (!ParseNumber(text.substr(iStart, iComma - iStart), 1, CXY_MAXSIZE, &side)) return false;
        sizes.push_back(side);
        if (iComma == std::string::npos) return true;
        iStart = iComma + 1;
    }
}

bool ParseHotspot(const std::string& text, std::pair<int32_t, int32_t>& hotspot) {
    const size_t iComma = text.find(',');
    // The test for npos must come first, since npos + 1 would wrap to 0. A second comma ends up in
    // the Y part and is refused there as a non-digit.
    return iComma != std::string::npos && ParseNumber(text.substr(0, iComma), 0, XY_MAXHOTSPOT, &hotspot.first) &&
           ParseNumber(text.substr(iComma + 1), 0, XY_MAXHOTSPOT, &hotspot.second);
}

bool EndsWith(const std::string& name, const char* pszEnd) {
    const size_t cch = std::strlen(pszEnd);
    // The length test keeps the pointer inside name; the comparison ignores case, so "A.ICO" ends
    // in ".ico".
    return name.size() >= cch && strcasecmp(name.c_str() + name.size() - cch, pszEnd) == 0;
}

// The value of one option that takes one; FALSE, with the problem, when it is not one it takes.
bool TakeValueOf(const char* pszOption, const std::string& value, MakeOptions& options, std::string& problem) {
    const std::string option = pszOption;
    if (option == "--to") {
        // The comma operator stores the message and then yields false as the return value.
        if (value != "os2" && value != "windows") return problem = "--to takes os2 or windows", false;
        options.fToWindows = value == "windows";
    } else if (option == "--format") {
        if (value != "2.x" && value != "1.x") return problem = "--format takes 2.x or 1.x", false;
        options.write.layout = value == "1.x" ? IconLayout::OS2v1 : IconLayout::OS2v2;
    } else if (option == "--colours") {
        if (value != "2" && value != "16" && value != "256" && value != "24")
            return problem = "--colours takes 2, 16, 256 or 24", false;
        // std::stoi cannot throw here, as only the four values tested above get this far.
        options.write.cColours = std::stoi(value);
    } else if (option == "--sizes") {
        if (!ParseSizes(value, options.sizes))
            return problem = "--sizes takes sides from 1 to 1024 pels, as 16,20,32,40", false;
        // More sides than a file holds images could never be written, and each is scaled at once.
        if (options.sizes.size() > MAX_IMAGES)
            return problem = "--sizes takes at most " + std::to_string(MAX_IMAGES) + " sides", false;
    } else if (option == "--matte" || option == "--invert") {
        uint32_t rgb;
        if (!ParseRgb(value, &rgb)) return problem = option + " takes six hex digits, RRGGBB", false;
        (option == "--matte" ? options.rgbMatte : options.rgbInvert) = rgb;
    } else {
        // This branch takes whatever option is left, which is --hotspot alone as long as each
        // other name in ParseCommandLine's list has its own branch above. A name added there
        // without one would be parsed as a hotspot. The local pair keeps a half-parsed value, such
        // as "5,x", out of options.
        std::pair<int32_t, int32_t> hotspot;
        if (!ParseHotspot(value, hotspot)) return problem = "--hotspot takes X,Y, whole numbers from 0 on", false;
        options.hotspot = hotspot;
    }
    return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, MakeOptions& options, std::string& problem) {
    std::vector<std::string> names;
    // fFormat records that --format was given at all, which the layout cannot show: an explicit
    // 2.x looks the same as the default.
    bool fOptionsEnd = false, fIcon = false, fPointer = false, fFormat = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument are names, as is everything after "--".
        if (fOptionsEnd || arg.size() < 2 || arg[0] != '-') {
            names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            fOptionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            // Returns at once, so mistakes further along the line go unreported, while one before
            // it has already ended in Bad.
            return CommandLine::Help;
        } else if (arg == "--version") {
            return CommandLine::Version;
        } else if (arg == "--icon" || arg == "--pointer") {
            (arg == "--icon" ? fIcon : fPointer) = true;
        } else if (arg == "--dither") {
            options.write.fDither = true;
        } else if (arg == "--alpha") {
            options.write.fAlpha = true;
        } else {
            std::string value;
            const char* pszOption = TakeAnyOptionValue(
                arg, {"--to", "--format", "--colours", "--sizes", "--matte", "--invert", "--hotspot"}, argc, argv, i,
                value, problem);
            if (!pszOption) return CommandLine::Bad;
            if (!TakeValueOf(pszOption, value, options, problem)) return CommandLine::Bad;
            fFormat |= std::strcmp(pszOption, "--format") == 0;
        }
    }
    if (names.size() < 2) {
        problem = "at least one INPUT and the OUTPUT are needed";
        return CommandLine::Bad;
    }
    options.output = names.back();
    // The output has to leave names before the move, or it would also be read as an input: "a.png
    // b.png out.ico" leaves two inputs.
    names.pop_back();
    options.inputs = std::move(names);

    const bool fWindows = options.fToWindows;
    // Set after the loop so that it holds wherever --to stood. It overwrites any layout from
    // --format, so the next test relies on fFormat instead.
    if (fWindows) options.write.layout = IconLayout::Windows;
    if (fFormat && fWindows) {
        problem = "--format is for --to os2";
        return CommandLine::Bad;
    }
    if (options.write.fAlpha && !fWindows) {
        problem = "--alpha is for --to windows: OS/2 files have no alpha";
        return CommandLine::Bad;
    }
    if (fIcon && fPointer) {
        problem = "--icon and --pointer exclude each other";
        return CommandLine::Bad;
    }
    if (fIcon || fPointer) {
        // Both flags at once were refused above, so fPointer alone tells the kind; the output's
        // name is not consulted.
        options.write.fPointer = fPointer;
    } else if (EndsWith(options.output, ".ico")) {
        options.write.fPointer = false;
    } else if (EndsWith(options.output, ".ptr") || EndsWith(options.output, ".cur")) {
        options.write.fPointer = true;
    } else {
        problem = "OUTPUT's name ends in none of .ico, .ptr and .cur: say --icon or --pointer";
        return CommandLine::Bad;
    }
    // This has to wait until fPointer is settled above, because the output's name may be what
    // decides it.
    if (options.hotspot && !options.write.fPointer) {
        problem = "--hotspot is for pointers";
        return CommandLine::Bad;
    }
    return CommandLine::Run;
}
