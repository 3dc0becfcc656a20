/*
 * Parses option values for command-line tools. TakeAnyOptionValue tries its names in order through
 * TakeOptionValue, which reports through two channels: the return value is false only for a
 * missing value, while fTaken says whether the option matched at all.
 */
#include "common/option_values.h"

#include <cstring>

bool ParseRgb(const std::string& text, uint32_t* prgb) {
    if (text.size() != 6) return false;
    uint32_t rgb = 0;
    for (char ch : text) {
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
        if (digit < 0) return false;
        // Each digit shifts the earlier ones up four bits, so "FF8000" gives 0xFF8000.
        rgb = rgb << 4 | static_cast<uint32_t>(digit);
    }
    *prgb = rgb;
    return true;
}

bool TakeOptionValue(const std::string& arg, const char* name, int argc, const char* const* argv, int& i,
                     std::string& value, bool& fTaken) {
    const size_t cch = std::strlen(name);
    if (arg == name) {
        fTaken = true;
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
    }
    const bool fLetter = cch == 2 && name[0] == '-' && name[1] != '-';
    // A long name needs '=' right after it, so "--sizesX" is not taken for "--sizes".
    if (arg.compare(0, cch, name) == 0 && arg.size() > cch && (arg[cch] == '=' || fLetter)) {
        fTaken = true;
        value = arg.substr(arg[cch] == '=' ? cch + 1 : cch);
        return true;
    }
    return true;
}

const char* TakeAnyOptionValue(const std::string& arg, std::initializer_list<const char*> names, int argc,
                               const char* const* argv, int& i, std::string& value, std::string& problem) {
    for (const char* name : names) {
        // Must start false for each name, since TakeOptionValue leaves it alone when nothing
        // matches.
        bool fTaken = false;
        if (!TakeOptionValue(arg, name, argc, argv, i, value, fTaken)) {
            problem = std::string(name) + " needs a value";
            return nullptr;
        }
        if (fTaken) return name;
    }
    problem = "unknown option " + arg;
    return nullptr;
}
