// A file named on a tool's command line or found in a directory it searches, with the loader's
// checks: a regular file, read whole when it is at most CB_MAXICONFILE bytes, or where the program
// reader asks in a program of any size. The name is opened as the bytes it is (a backslash is part
// of a name, not a separator), and the open never blocks on a pipe.
#ifndef TARVELO_TOOLS_COMMON_READ_INPUT_H
#define TARVELO_TOOLS_COMMON_READ_INPUT_H

#include <string>
#include <vector>

#include "exefile/exefile.h"
#include "iconfile/iconfile.h"

class InputFile : public ExeSource {
public:
    InputFile() = default;
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // ICON_OK, ICON_NOTFOUND, ICON_NOTAFILE or ICON_UNREADABLE.
    ICONSTATUS Open(const std::string& path);
    uint64_t Size() const override { return cb_; }
    bool Read(uint64_t off, uint8_t* pb, size_t cb) override;
    // The whole file; ICON_TOOLARGE over CB_MAXICONFILE. bytes is left empty unless ICON_OK.
    ICONSTATUS ReadAll(std::vector<BYTE>& bytes);

private:
    int fd_ = -1;
    uint64_t cb_ = 0;
};

// Open and ReadAll in one.
ICONSTATUS ReadInputFile(const std::string& path, std::vector<BYTE>& bytes);

#endif
