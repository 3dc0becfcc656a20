// tarvelo-export [--as icon|pointer] [--background RRGGBB] FILE OUTDIR
//
// Loads FILE with the viewer's own loader and composition, writes each composed image as
// OUTDIR/NN.png (RGB, 00 first) and prints one JSON object that describes them on stdout.
// Exit status: 0 done, 1 the file cannot be read or yields no image, 2 bad arguments.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/png_encode.h"
#include "iconfile/iconfile.h"

namespace {

const char kUsage[] =
    "usage: tarvelo-export [--as icon|pointer] [--background RRGGBB] FILE OUTDIR\n"
    "  Writes the composed images of an icon or pointer file as OUTDIR/00.png, 01.png, ...\n"
    "  and describes them in one JSON object on stdout.\n"
    "  --as          read FILE as an icon or a pointer file (default: icon when it ends in .ico)\n"
    "  --background  the colour that transparent pels show (default FFFFFF)\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "tarvelo-export: %s\n%s", problem, kUsage);
    return 2;
}

bool ParseRgb(const char* psz, uint32_t* prgb) {
    if (std::strlen(psz) != 6) return false;
    char* end = nullptr;
    const unsigned long ul = std::strtoul(psz, &end, 16);
    if (*end != '\0' || psz[0] == '+' || psz[0] == '-' || psz[0] == ' ') return false;
    *prgb = static_cast<uint32_t>(ul);
    return true;
}

// The string as a JSON string: valid UTF-8 passes, any other byte stands for its Latin-1 letter.
std::string JsonString(const char* psz) {
    std::string out = "\"";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(psz);
    while (*p) {
        const unsigned char ch = *p;
        int cont = ch >= 0xF0 && ch <= 0xF4 ? 3 : ch >= 0xE0 && ch <= 0xEF ? 2 : ch >= 0xC2 && ch <= 0xDF ? 1 : 0;
        bool valid = cont > 0;
        for (int i = 1; valid && i <= cont; ++i) valid = (p[i] & 0xC0) == 0x80;
        char sz[8];
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && !valid)) {
            std::snprintf(sz, sizeof sz, "\\u%04x", ch);
            out += sz;
        } else if (valid) {
            out.append(reinterpret_cast<const char*>(p), cont + 1);
            p += cont;
        } else {
            out += static_cast<char>(ch);
        }
        ++p;
    }
    return out + "\"";
}

// The pels come bottom row first; a negative stride tells libpng so.
bool WritePng(const std::string& path, const DecodedImage& image) {
    std::vector<uint8_t> png;
    if (!EncodePng(image.pels.data(), nullptr, static_cast<uint32_t>(image.cx), static_cast<uint32_t>(image.cy), png))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool fWritten = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && fWritten;
}

const char* FormatName() {
    if (fWinFormat) return "\"Windows 3.x\"";
    return fOS2v2Format ? "\"OS/2 2.x\"" : "\"OS/2 1.x\"";
}

}  // namespace

int main(int argc, char** argv) {
    const char* pszAs = nullptr;
    const char* pszBackground = nullptr;
    const char* apszArgs[2] = {nullptr, nullptr};
    int cArgs = 0;
    for (int i = 1; i < argc; ++i) {
        const bool fAs = std::strcmp(argv[i], "--as") == 0;
        if (fAs || std::strcmp(argv[i], "--background") == 0) {
            if (i + 1 >= argc) return Usage("an option lacks its value");
            (fAs ? pszAs : pszBackground) = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] != '\0') {
            return Usage("unknown option");
        } else if (cArgs < 2) {
            apszArgs[cArgs++] = argv[i];
        } else {
            return Usage("too many arguments");
        }
    }
    if (cArgs != 2) return Usage("FILE and OUTDIR are needed");
    const char* pszFile = apszArgs[0];
    const std::string outDir = apszArgs[1];
    if (pszAs && std::strcmp(pszAs, "icon") != 0 && std::strcmp(pszAs, "pointer") != 0)
        return Usage("--as takes icon or pointer");
    uint32_t rgbBackground = 0xFFFFFF;
    if (pszBackground && !ParseRgb(pszBackground, &rgbBackground)) return Usage("--background takes RRGGBB");

    // The viewer decides by the bare name it lists.
    const char* pszSlash = std::strrchr(pszFile, '/');
    const BOOL fIconFile = pszAs ? std::strcmp(pszAs, "icon") == 0 : IsIconFileName(pszSlash ? pszSlash + 1 : pszFile);

    hab = WinInitialize(0);
    const BACKDROP backdrop = {rgbBackground, rgbBackground, 0};
    SetImageBackdrop(&backdrop);
    const ICONSTATUS status = LoadIconFile(pszFile, fIconFile);
    int rc = 0;
    if (status != ICON_OK) {
        std::fprintf(stderr, "tarvelo-export: %s %s\n", pszFile, DescribeIconStatus(status));
        rc = 1;
    } else if (mkdir(outDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "tarvelo-export: cannot make %s: %s\n", outDir.c_str(), std::strerror(errno));
        rc = 1;
    }
    std::string json;
    for (LONG i = 0; rc == 0 && i < cImages; ++i) {
        DecodedImage image;
        char szName[16];
        std::snprintf(szName, sizeof szName, "%02ld.png", static_cast<long>(i));
        if (!QueryImagePels(i, image) || !WritePng(outDir + "/" + szName, image)) {
            std::fprintf(stderr, "tarvelo-export: cannot write %s/%s\n", outDir.c_str(), szName);
            rc = 1;
            break;
        }
        char szEntry[160];
        std::snprintf(szEntry, sizeof szEntry, "%s{\"index\": %ld, \"cx\": %ld, \"cy\": %ld, \"colour\": %s, \"png\": \"%s\"}",
                      i ? ", " : "", static_cast<long>(i), static_cast<long>(image.cx), static_cast<long>(image.cy),
                      image.fColor ? "true" : "false", szName);
        json += szEntry;
    }
    if (rc == 0)
        std::printf("{\"file\": %s, \"format\": %s, \"images\": [%s]}\n", JsonString(pszFile).c_str(), FormatName(),
                    json.c_str());
    ReleaseIconFile();
    WinTerminate(hab);
    return rc;
}
