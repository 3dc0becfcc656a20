// The floor of an export: read and decode every file under DIR and write its PNG files into a
// directory of its own (OUTDIR/N/I.png, as the export lays them out), on one thread, with nothing
// else: no walk during the timing, no JSON, no checks of the output tree. Prints the files, the
// images and the seconds it took.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/png_encode.h"
#include "common/read_input.h"
#include "iconfile/iconfile.h"

namespace {

std::vector<std::string> gFiles;

int AddFile(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_F) gFiles.push_back(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_floor DIR OUTDIR\n");
        return 2;
    }
    nftw(argv[1], AddFile, 16, FTW_PHYS);
    const std::string outDir = argv[2];
    hab = WinInitialize(0);
    const BACKDROP backdrop = {0xFFFFFF, 0xFFFFFF, 0};
    size_t cImages = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<BYTE> bytes;
    std::vector<uint8_t> png;
    for (size_t n = 0; n < gFiles.size(); ++n) {
        if (ReadInputFile(gFiles[n], bytes) != ICON_OK) continue;
        DecodedFile file;
        DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), IsIconFileName(gFiles[n].c_str()), backdrop,
                         file);
        const std::string dir = outDir + "/" + std::to_string(n);
        if (!file.images.empty()) mkdir(dir.c_str(), 0777);
        for (size_t i = 0; i < file.images.size(); ++i) {
            const DecodedImage& image = file.images[i];
            if (!EncodePng(image.pels.data(), nullptr, image.cx, image.cy, png)) continue;
            const std::string path = dir + "/" + std::to_string(i) + ".png";
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || write(fd, png.data(), png.size()) != static_cast<ssize_t>(png.size()) || close(fd) != 0) {
                std::fprintf(stderr, "export_floor: cannot write %s\n", path.c_str());
                return 1;
            }
            ++cImages;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu %zu %.4f\n", gFiles.size(), cImages, seconds);
    WinTerminate(hab);
    return 0;
}
