// Writing a whole file so that it appears complete or not at all: the bytes go into a new file
// beside it first, which then replaces it.
#ifndef TARVELO_TOOLS_COMMON_REPLACE_FILE_H
#define TARVELO_TOOLS_COMMON_REPLACE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes as name in the directory dirFd. A file that cannot be written whole never appears
// under name, and a link planted as name is replaced, not followed. FALSE with the reason in error.
bool ReplaceFileAt(int dirFd, const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);

#endif
