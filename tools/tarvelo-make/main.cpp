// tarvelo-make [OPTIONS] INPUT... OUTPUT
//
// Makes an OS/2 icon or pointer file, or a Windows icon or cursor, of the images of PNG files and
// icon, pointer and cursor files, through the writer whose files read back through the viewer's
// own decoder. OUTPUT appears whole or not at all: the file is written beside it under a
// temporary name and then renamed.
// Exit status: 0 written, 1 an INPUT cannot be read or OUTPUT cannot be made or written, 2 bad
// arguments.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "common/read_input.h"
#include "hostfile/replace_file.h"
#include "common/text_escape.h"
#include "iconfile/iconfile.h"
#include "iconwrite/iconwrite.h"

namespace {

int Usage(const std::string& problem) {
    std::fprintf(stderr, "tarvelo-make: %s\n%s", EscapeControlBytes(problem).c_str(), kUsage);
    return 2;
}

// Names are written with their control bytes escaped, so that every message takes one line.
int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "tarvelo-make: %s %s\n", EscapeControlBytes(name).c_str(), reason.c_str());
    return 1;
}

int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "tarvelo-make: cannot write to stdout: %s\n", std::strerror(errno));
    return 1;
}

std::string BaseName(const std::string& path) {
    const size_t iSlash = path.rfind('/');
    return iSlash == std::string::npos ? path : path.substr(iSlash + 1);
}

// For each side, the input's image of that size if it has one, else its largest scaled to fit.
std::vector<IconPicture> PicturesOfSizes(const std::vector<IconPicture>& pictures, const std::vector<int32_t>& sizes) {
    const auto iLargest = std::max_element(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return (int64_t)a.cx * a.cy < (int64_t)b.cx * b.cy;
    });
    auto sameSize = [&](int32_t side) {
        return std::find_if(pictures.begin(), pictures.end(),
                            [&](const IconPicture& p) { return p.cx == side && p.cy == side; });
    };
    std::vector<int32_t> sidesScaled;
    for (int32_t side : sizes)
        if (sameSize(side) == pictures.end()) sidesScaled.push_back(side);
    std::vector<IconPicture> scaled = FitPictureToSquares(*iLargest, sidesScaled);
    std::vector<IconPicture> sized;
    auto iScaled = scaled.begin();
    for (int32_t side : sizes) {
        const auto iSame = sameSize(side);
        sized.push_back(iSame != pictures.end() ? *iSame : std::move(*iScaled++));
    }
    return sized;
}

// The images of one INPUT as the options change them; FALSE, with the reason, when it has none.
bool ReadInput(const std::string& path, const MakeOptions& options, std::vector<IconPicture>& pictures,
               std::string& error) {
    std::vector<BYTE> bytes;
    const ICONSTATUS status = ReadInputFile(path, bytes);
    if (status != ICON_OK) {
        error = DescribeIconStatus(status);
        return false;
    }
    // A Windows file is an icon or a cursor by its name, as the viewer decides.
    if (!ReadPictures(bytes.data(), bytes.size(), IsIconFileName(BaseName(path).c_str()), pictures, error))
        return false;
    for (IconPicture& picture : pictures) {
        if (options.rgbInvert) MakeColourInvert(picture, *options.rgbInvert);
        if (options.hotspot) {
            picture.fHotspot = true;
            picture.xHotspot = std::min(options.hotspot->first, picture.cx - 1);
            picture.yHotspot = std::min(options.hotspot->second, picture.cy - 1);
        }
    }
    if (!options.sizes.empty()) pictures = PicturesOfSizes(pictures, options.sizes);
    if (options.rgbMatte)
        for (IconPicture& picture : pictures) ApplyMatte(picture, *options.rgbMatte);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    MakeOptions options;
    std::string problem;
    switch (ParseCommandLine(argc, argv, options, problem)) {
        case CommandLine::Help: std::fputs(kUsage, stdout); return FinishStdout();
        case CommandLine::Version: std::printf("tarvelo-make %s\n", TARVELO_VERSION); return FinishStdout();
        case CommandLine::Bad: return Usage(problem);
        case CommandLine::Run: break;
    }

    std::string error;
    hostfile::ReplaceTarget target;
    hostfile::ReplaceError failure;
    if (!hostfile::OpenReplaceTarget(options.output, target, failure))
        return Fail(options.output, "cannot be written: " + failure.reason);

    const HAB hab = WinInitialize(0);
    std::vector<IconPicture> pictures;
    for (const std::string& path : options.inputs) {
        std::vector<IconPicture> more;
        if (!ReadInput(path, options, more, error)) return Fail(path, error);
        for (IconPicture& picture : more) pictures.push_back(std::move(picture));
    }
    WinTerminate(hab);

    std::vector<uint8_t> file;
    bool fDone = WriteIconFile(pictures, options.write, file, error);
    if (!fDone) error = "cannot be made: " + error;
    if (fDone) {
        fDone = hostfile::ReplaceFileAt(target.dirFd(), target.name(), file.data(), file.size(), {}, failure);
        if (!fDone) error = "cannot be written: " + failure.reason;
    }
    return fDone ? 0 : Fail(options.output, error);
}
