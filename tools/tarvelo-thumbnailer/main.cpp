// tarvelo-thumbnailer -s SIZE INPUT OUTPUT
//
// Writes a PNG thumbnail (with alpha) of an icon or pointer file, or of a program by its own icon,
// for file managers, through the viewer's own loader and composition. INPUT is a path or a
// file:// URI. OUTPUT appears whole or
// not at all: the PNG is written beside it under a temporary name and then renamed. Only a
// regular file or a symbolic link is replaced: a device or a pipe as OUTPUT fails.
// Exit status: 0 written, 1 INPUT shows no image or OUTPUT cannot be written, 2 bad arguments.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pngencode/png_encode.h"
#include "common/read_input.h"
#include "hostfile/replace_file.h"
#include "common/text_escape.h"
#include "exefile/exefile.h"
#include "iconfile/iconfile.h"
#include "tarvelo-thumbnailer/thumbnail.h"

namespace {

const char kUsage[] =
    "usage: tarvelo-thumbnailer -s SIZE INPUT OUTPUT\n"
    "  Writes a PNG thumbnail of the icon or pointer file INPUT (a path or a file:// URI), or\n"
    "  of the program INPUT by its own icon, to OUTPUT, at most SIZE pels on its longer side.\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "tarvelo-thumbnailer: %s\n%s", problem, kUsage);
    return 2;
}

// Names are written with their control bytes escaped, so that every message takes one line.
int Fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "tarvelo-thumbnailer: %s %s\n", EscapeControlBytes(name).c_str(), reason.c_str());
    return 1;
}

// 0 when stdout took the text in full, else 1 with the reason.
int FinishStdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "tarvelo-thumbnailer: cannot write to stdout: %s\n", std::strerror(errno));
    return 1;
}

bool ParseSize(const char* psz, LONG* plSize) {
    if (*psz < '0' || *psz > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long l = std::strtol(psz, &end, 10);
    if (*end != '\0' || errno != 0 || l <= 0 || l > INT32_MAX) return false;
    *plSize = static_cast<LONG>(l);
    return true;
}

// Writes the PNG beside OUTPUT under a temporary name and renames it into place.
bool WriteThumbnail(const hostfile::ReplaceTarget& output, const DecodedImage& image, std::string& error) {
    // Thumbnail hosts read the PNG back at once and store their own compressed copy.
    std::vector<uint8_t> png;
    if (!EncodeRgbaPng(image.rgba.data(), static_cast<uint32_t>(image.cx), static_cast<uint32_t>(image.cy), png,
                       PngCompression::Stored)) {
        error = "the image cannot be encoded as a PNG";
        return false;
    }
    hostfile::ReplaceError failure;
    if (hostfile::ReplaceFileAt(output.dirFd(), output.name(), png.data(), png.size(), {}, failure)) return true;
    error = failure.reason;
    return false;
}

// The icon file the thumbnail is made from: INPUT itself, or a program's own icon resource. A
// Windows file is an icon or a cursor by its bare name, as the viewer decides; a resource by its
// type. false with the reason when there is none.
bool ReadThumbnailSource(const std::string& path, std::vector<BYTE>& bytes, BOOL& fIconFile, std::string& error) {
    InputFile input;
    ICONSTATUS status = input.Open(path);
    ExeListing listing;
    if (status == ICON_OK) ListExeResources(input, listing);
    if (status == ICON_OK && listing.format == EXEFORMAT_NONE) status = input.ReadAll(bytes);
    if (status != ICON_OK) {
        error = DescribeIconStatus(status);
        return false;
    }
    if (listing.format == EXEFORMAT_NONE) {
        const size_t iSlash = path.rfind('/');
        fIconFile = IsIconFileName(path.c_str() + (iSlash == std::string::npos ? 0 : iSlash + 1));
        return true;
    }
    if (listing.status == EXE_DAMAGED) {
        error = "is a damaged program (" + listing.reason + ")";
        return false;
    }
    const long iResource = ChooseExeIconResource(listing);
    if (iResource < 0) {
        error = "holds no icon or pointer";
        return false;
    }
    std::string reason;
    if (!ReadExeResource(input, listing, static_cast<size_t>(iResource), bytes, reason)) {
        error = "has an icon that cannot be read: " + reason;
        return false;
    }
    fIconFile = listing.resources[static_cast<size_t>(iResource)].kind != EXERES_CURSORGROUP;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pszSize = nullptr;
    const char* apszArgs[2] = {nullptr, nullptr};
    int cArgs = 0;
    bool fOptions = true;
    for (int i = 1; i < argc; ++i) {
        const char* psz = argv[i];
        if (fOptions && std::strcmp(psz, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return FinishStdout();
        } else if (fOptions && std::strcmp(psz, "--version") == 0) {
            std::printf("tarvelo-thumbnailer %s\n", TARVELO_VERSION);
            return FinishStdout();
        } else if (fOptions && std::strcmp(psz, "--") == 0) {
            fOptions = false;
        } else if (fOptions && std::strcmp(psz, "-s") == 0) {
            if (i + 1 >= argc) return Usage("-s lacks its SIZE");
            pszSize = argv[++i];
        } else if (fOptions && psz[0] == '-' && psz[1] != '\0') {
            return Usage("unknown option");
        } else if (cArgs < 2) {
            apszArgs[cArgs++] = psz;
        } else {
            return Usage("too many arguments");
        }
    }
    LONG lSize = 0;
    if (!pszSize) return Usage("-s SIZE is needed");
    if (!ParseSize(pszSize, &lSize)) return Usage("SIZE takes a whole number of pels above 0");
    if (cArgs != 2) return Usage("INPUT and OUTPUT are needed");

    const std::string output = apszArgs[1];
    std::string error;
    hostfile::ReplaceTarget target;
    hostfile::ReplaceError failure;
    if (!hostfile::OpenReplaceTarget(output, target, failure))
        return Fail(output, "cannot be written: " + failure.reason);

    std::string path = apszArgs[0];
    if (IsFileUri(path.c_str())) {
        if (!DecodeFileUri(apszArgs[0], path.data())) return Fail(apszArgs[0], "is not a file URI of this machine");
        path.resize(std::strlen(path.c_str()));
    }
    std::vector<BYTE> bytes;
    BOOL fIconFile;
    if (!ReadThumbnailSource(path, bytes, fIconFile, error)) return Fail(path, error);
    // Inverted pels show as they do over white.
    const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
    DecodedFile decoded;
    const HAB hab = WinInitialize(0);
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, white, decoded);
    WinTerminate(hab);
    if (decoded.status != ICON_OK) return Fail(path, DescribeIconStatus(decoded.status));

    const LONG iImage = ChooseThumbnailImage(decoded.images, lSize);
    if (iImage < 0) return Fail(path, DescribeIconStatus(ICON_NOIMAGES));
    const bool fWritten =
        WriteThumbnail(target, ScaleImageToFit(decoded.images[static_cast<size_t>(iImage)], lSize), error);
    return fWritten ? 0 : Fail(output, "cannot be written: " + error);
}
