// The floor of an export: what any program must do to turn the icon and pointer files under DIR
// into the export's PNG files, and nothing more. Before the clock starts it walks DIR and decodes
// every file into the export's pels, packed as the PNG rows. Timed, on one thread: read each file
// whole, make its output directory, encode each image with libpng at the export's settings (zlib
// level 1, the Up filter) and write it as OUTDIR/<path under DIR>/NN.png, the export's layout.
// Prints the files, the images, the seconds it took, and the seconds that reading and decoding
// took before (with the packing of the rows), which the export adds to the floor.
#include <fcntl.h>
#include <ftw.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "iconfile/iconfile.h"

namespace {

struct Picture {
    uint32_t cx = 0;
    uint32_t cy = 0;
    std::vector<uint8_t> rgbRows;  // top row first, 3 bytes a pel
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

// The export's pels over white as PNG rows.
std::vector<Picture> Decode(const FloorFile& file) {
    std::vector<uint8_t> bytes;
    std::vector<Picture> pictures;
    if (!ReadWhole(file.path, bytes)) return pictures;
    const size_t slash = file.path.rfind('/');
    DecodedFile decoded;
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), IsIconFileName(file.path.c_str() + slash + 1),
                     BACKDROP{0xFFFFFF, 0xFFFFFF, 0}, decoded);
    for (const DecodedImage& image : decoded.images) {
        Picture picture;
        picture.cx = static_cast<uint32_t>(image.cx);
        picture.cy = static_cast<uint32_t>(image.cy);
        picture.rgbRows.resize(size_t{3} * picture.cx * picture.cy);
        uint8_t* pb = picture.rgbRows.data();
        for (uint32_t y = picture.cy; y-- > 0;)
            for (uint32_t x = 0; x < picture.cx; ++x) {
                const uint32_t pel = image.pels[static_cast<size_t>(y) * picture.cx + x];
                *pb++ = static_cast<uint8_t>(pel >> 16);
                *pb++ = static_cast<uint8_t>(pel >> 8);
                *pb++ = static_cast<uint8_t>(pel);
            }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

void Append(png_structp png, png_bytep pb, size_t cb) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), pb, pb + cb);
}

void Flush(png_structp) {}

bool Encode(const Picture& picture, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, picture.cx, picture.cy, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (uint32_t y = 0; y < picture.cy; ++y) png_write_row(png, picture.rgbRows.data() + size_t{3} * picture.cx * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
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
            if (!Encode(file.pictures[i], png)) continue;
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
