// The floor of an export: what any program must do to turn the icon and pointer files under DIR
// into the export's PNG files, and nothing more. Before the clock starts it walks DIR and decodes
// every file into the export's composed pels. Timed, on one thread: read each file whole, make its
// output directory, encode each image with the export's own PNG encoder and write it as
// OUTDIR/<path under DIR>/NN.png, the export's layout. Prints the files, the images, the seconds
// it took, and the seconds that reading and decoding took before, which the export adds to the
// floor.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pngencode/png_encode.h"
#include "iconfile/iconfile.h"

namespace {

struct Picture {
    uint32_t cx = 0;
    uint32_t cy = 0;
    std::vector<uint32_t> pels;  // composed, bottom row first, as the export encodes them
};

struct FloorFile {
    std::string path;
    std::string outName;  // the path under DIR
    std::vector<Picture> pictures;
};

std::string gRoot;
std::vector<FloorFile> gFiles;

bool IsIconOrPointerName(const char* psz) {
    const size_t cch = std::strlen(psz);
    if (cch < 4) return false;
    for (const char* ext : {".ico", ".ptr", ".cur"})
        if (strcasecmp(psz + cch - 4, ext) == 0) return true;
    return false;
}

int AddFile(const char* path, const struct stat*, int type, struct FTW* ftw) {
    if (type == FTW_F && IsIconOrPointerName(path + ftw->base))
        gFiles.push_back({path, std::string(path).substr(gRoot.size() + 1), {}});
    return 0;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    const bool fRead = read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return fRead;
}

// The export's pels over white.
std::vector<Picture> Decode(const FloorFile& file) {
    std::vector<uint8_t> bytes;
    std::vector<Picture> pictures;
    if (!ReadWhole(file.path, bytes)) return pictures;
    const size_t slash = file.path.rfind('/');
    DecodedFile decoded;
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), IsIconFileName(file.path.c_str() + slash + 1),
                     BACKDROP{0xFFFFFF, 0xFFFFFF, 0}, decoded);
    for (DecodedImage& image : decoded.images)
        pictures.push_back({static_cast<uint32_t>(image.cx), static_cast<uint32_t>(image.cy), std::move(image.pels)});
    return pictures;
}

// Makes OUTDIR/outName and the directories above it that the last file did not make already.
void MakeDirectories(const std::string& outDir, const std::string& outName, std::string& lastMade) {
    for (size_t slash = outName.find('/'); slash != std::string::npos; slash = outName.find('/', slash + 1)) {
        const std::string parent = outName.substr(0, slash);
        if (lastMade.compare(0, parent.size() + 1, parent + "/") == 0) continue;
        mkdir((outDir + "/" + parent).c_str(), 0777);
    }
    mkdir((outDir + "/" + outName).c_str(), 0777);
    lastMade = outName;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_floor DIR OUTDIR\n");
        return 2;
    }
    gRoot = argv[1];
    while (gRoot.size() > 1 && gRoot.back() == '/') gRoot.pop_back();
    nftw(gRoot.c_str(), AddFile, 16, FTW_PHYS);
    std::sort(gFiles.begin(), gFiles.end(), [](const FloorFile& a, const FloorFile& b) { return a.path < b.path; });
    const HAB hab = WinInitialize(0);
    const auto decodeStart = std::chrono::steady_clock::now();
    for (FloorFile& file : gFiles) file.pictures = Decode(file);
    const double decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - decodeStart).count();
    WinTerminate(hab);

    const std::string outDir = argv[2];
    mkdir(outDir.c_str(), 0777);
    size_t cImages = 0;
    std::vector<uint8_t> bytes, png;
    std::string lastMade;
    const auto start = std::chrono::steady_clock::now();
    for (const FloorFile& file : gFiles) {
        if (!ReadWhole(file.path, bytes) || file.pictures.empty()) continue;
        MakeDirectories(outDir, file.outName, lastMade);
        for (size_t i = 0; i < file.pictures.size(); ++i) {
            const Picture& picture = file.pictures[i];
            if (!EncodeRgbPng(picture.pels.data(), picture.cx, picture.cy, png)) continue;
            char szName[32];
            std::snprintf(szName, sizeof szName, "/%02zu.png", i);
            const std::string path = outDir + "/" + file.outName + szName;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || write(fd, png.data(), png.size()) != static_cast<ssize_t>(png.size()) || close(fd) != 0) {
                std::fprintf(stderr, "export_floor: cannot write %s\n", path.c_str());
                return 1;
            }
            ++cImages;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu %zu %.4f %.4f\n", gFiles.size(), cImages, seconds, decodeSeconds);
    return 0;
}
