// The symbolic names a resource script may use, with their values taken from the platform
// headers and ids.h themselves, so that script and program cannot disagree.
#ifndef TARVELO_RESOURCES_COMPILER_SYMBOLS_H
#define TARVELO_RESOURCES_COMPILER_SYMBOLS_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

// Styles, flags, colours, presentation parameter ids, resource and control ids.
std::optional<int64_t> LookupValue(std::string_view name);

// The class number of a predefined window class (WC_STATIC is 5), as templates store it.
std::optional<uint16_t> LookupClassNumber(std::string_view name);

}  // namespace rc

#endif
