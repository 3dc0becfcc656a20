// The values of the tools' command-line options.
#ifndef TARVELO_TOOLS_COMMON_OPTION_VALUES_H
#define TARVELO_TOOLS_COMMON_OPTION_VALUES_H

#include <cstdint>
#include <initializer_list>
#include <string>

// TRUE for exactly six hex digits, which give the colour 0xRRGGBB.
bool ParseRgb(const std::string& text, uint32_t* prgb);

// Whether arg (argv[i]) is the option name with a value, as "--name value" or "--name=value", or
// for a one-letter name "-x" also as "-xVALUE": fTaken tells, and value receives it, i moving past
// a value of its own. FALSE when the option is there without its value.
bool TakeOptionValue(const std::string& arg, const char* name, int argc, const char* const* argv, int& i,
                     std::string& value, bool& fTaken);

// Which of the options names arg is, its value taken as TakeOptionValue takes it; NULL, with
// problem saying why, when it is none of them or lacks its value.
const char* TakeAnyOptionValue(const std::string& arg, std::initializer_list<const char*> names, int argc,
                               const char* const* argv, int& i, std::string& value, std::string& problem);

#endif
