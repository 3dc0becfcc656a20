// Writing a whole file so that it appears complete or not at all: the bytes go into a new file
// beside it first, ".NAME.tarvelo-part", which then replaces it. Each name has one such partial
// name, so one that a killed run left behind is recognised and removed by the next write.
#ifndef TARVELO_TOOLS_COMMON_REPLACE_FILE_H
#define TARVELO_TOOLS_COMMON_REPLACE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

// TRUE when name in the directory dirFd is missing, a regular file or a symbolic link, which
// ReplaceFileAt may replace; else FALSE with the reason in error (a device, a pipe, a directory).
bool IsReplaceable(int dirFd, const std::string& name, std::string& error);

// The directory that path lies in, opened, when the file path names may be replaced there; -1
// with the reason in error. A device, a pipe or a directory named as path stays as it is.
int OpenReplaceableParent(const std::string& path, std::string& error);

// Writes bytes as name in the directory dirFd. A file that cannot be written whole never appears
// under name, a link planted as name is replaced, not followed, and anything at name that
// IsReplaceable refuses stays as it is. FALSE with the reason in error.
bool ReplaceFileAt(int dirFd, const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);

// ReplaceFileAt for a whole path: the file in the directory the path names.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

#endif
