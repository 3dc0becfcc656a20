#include "export_file.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#include "common/png_encode.h"
#include "common/read_input.h"
#include "common/replace_file.h"
#include "common/text_escape.h"
#include "iconfile/iconfile.h"

namespace {

std::string BareName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* FormatName(const DecodedFile& file) {
    switch (file.format) {
        case ICONFORMAT_OS2V1:
        case ICONFORMAT_OS2EARLY: return "\"OS/2 1.x\"";
        case ICONFORMAT_OS2V2: return "\"OS/2 2.x\"";
        case ICONFORMAT_WINDOWS: return "\"Windows 3.x\"";
        case ICONFORMAT_UNKNOWN: break;
    }
    return "null";
}

struct OwnedFd {
    int fd;
    ~OwnedFd() {
        if (fd >= 0) close(fd);
    }
};

const char* TypeName(ICONIMAGETYPE type) {
    switch (type) {
        case IMAGETYPE_ICON: return "icon";
        case IMAGETYPE_COLORICON: return "colour icon";
        case IMAGETYPE_POINTER: return "pointer";
        case IMAGETYPE_COLORPOINTER: return "colour pointer";
        case IMAGETYPE_WINICON: return "icon";
        case IMAGETYPE_WINCURSOR: return "cursor";
    }
    return "icon";
}

// One image's object: what the file says of it, and pngPath, its PNG under OUTDIR, unless empty.
std::string DescribeImage(size_t i, const DecodedImage& image, const std::string& pngPath, bool fInverted) {
    const ICONIMAGEINFO& info = image.info;
    char sz[256];
    std::snprintf(sz, sizeof sz,
                  "{\"index\": %zu, \"element\": %ld, \"type\": \"%s\", \"cx\": %ld, \"cy\": %ld, \"bpp\": %u, "
                  "\"colours\": %lu, \"colour\": %s",
                  i, static_cast<long>(info.iElement), TypeName(info.type), static_cast<long>(image.cx),
                  static_cast<long>(image.cy), static_cast<unsigned>(info.cBitCount),
                  static_cast<unsigned long>(info.cColors), image.fColor ? "true" : "false");
    std::string json = sz;
    if (info.fHotspot)
        json += ", \"hotspot\": [" + std::to_string(info.xHotspot) + ", " + std::to_string(info.yHotspot) + "]";
    if (info.cxDisplay != 0 || info.cyDisplay != 0)
        json += ", \"display\": [" + std::to_string(info.cxDisplay) + ", " + std::to_string(info.cyDisplay) + "]";
    if (info.fPng) json += ", \"compression\": \"png\"";
    if (!pngPath.empty()) json += ", \"png\": " + JsonString(pngPath);
    if (fInverted) json += ", \"inverted\": " + std::to_string(image.cInverted);
    return json + "}";
}

std::string DescribeSkipped(const std::vector<SKIPPEDIMAGE>& skipped) {
    std::string json;
    for (const SKIPPEDIMAGE& element : skipped)
        json += std::string(json.empty() ? "" : ", ") + "{\"index\": " + std::to_string(element.iElement) +
                ", \"reason\": " + JsonString(element.pszReason) + "}";
    return json;
}

// The file's line of JSON; images are the objects of the images already written.
std::string DescribeFile(const std::string& path, const char* pszFormat, const std::string& images,
                         const std::vector<SKIPPEDIMAGE>& skipped, const std::string& error) {
    std::string json =
        "{\"file\": " + JsonString(path) + ", \"format\": " + pszFormat + ", \"images\": [" + images + "]";
    if (!skipped.empty()) json += ", \"skipped\": [" + DescribeSkipped(skipped) + "]";
    if (!error.empty()) json += ", \"error\": " + JsonString(error);
    return json + "}";
}

ExportResult Convert(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                     ParentDirectory& parent) {
    ExportResult result;
    std::string images;
    const char* pszFormat = "null";
    DecodedFile file;
    auto finish = [&](std::string error) {
        result.error = std::move(error);
        result.cSkipped = file.skipped.size();
        result.json = DescribeFile(job.path, pszFormat, images, file.skipped, result.error);
        return result;
    };
    if (!job.error.empty()) return finish(job.error);

    std::vector<BYTE> bytes;
    const ICONSTATUS status = ReadInputFile(job.path, bytes);
    if (status == ICON_TOOLARGE)
        return finish(std::string(DescribeIconStatus(status)) + ": over the " + std::to_string(CB_MAXICONFILE >> 20) +
                      " MiB limit");
    if (status != ICON_OK) return finish(DescribeIconStatus(status));
    const BOOL fIconFile =
        options.readAs == ReadAs::ByName ? IsIconFileName(BareName(job.path).c_str()) : options.readAs == ReadAs::Icon;
    // With alpha, inverted pels show as they would over white.
    const BACKDROP backdrop = {options.fAlpha ? 0xFFFFFFu : options.rgbBackground, 0, 0};
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, backdrop, file);
    if (file.status != ICON_OK) return finish(DescribeIconStatus(file.status));
    pszFormat = FormatName(file);

    std::string error;
    const OwnedFd dir{options.fList ? -1 : tree.OpenDirectory(job.outName, parent, error)};
    if (!options.fList && dir.fd < 0) return finish(error);
    std::vector<uint8_t> png;
    for (size_t i = 0; i < file.images.size(); ++i) {
        const auto& image = file.images[i];
        std::string outPath;
        if (!options.fList) {
            char szName[32];
            std::snprintf(szName, sizeof szName, "%02zu.png", i);
            outPath = job.outName.empty() ? szName : job.outName + "/" + szName;
            const bool fEncoded = options.fAlpha ? EncodeRgbaPng(image.rgba.data(), static_cast<uint32_t>(image.cx),
                                                                 static_cast<uint32_t>(image.cy), png)
                                                 : EncodeRgbPng(image.pels.data(), static_cast<uint32_t>(image.cx),
                                                                static_cast<uint32_t>(image.cy), png);
            if (!fEncoded) {
                error = "could not be encoded as " + options.outDir + "/" + outPath;
                break;
            }
            if (!ReplaceFileAt(dir.fd, szName, png, error)) {
                error = "could not be written as " + options.outDir + "/" + outPath + ": " + error;
                break;
            }
        }
        images += (i ? ", " : "") + DescribeImage(i, image, outPath, options.fAlpha);
        ++result.cImages;
    }
    return finish(error);
}

}  // namespace

ExportResult ExportFile(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                        ParentDirectory& parent) {
    try {
        return Convert(job, options, tree, parent);
    } catch (const std::bad_alloc&) {
        // One file that needs more memory than there is fails alone.
        ExportResult result;
        result.error = "could not be converted: out of memory";
        result.json = DescribeFile(job.path, "null", "", {}, result.error);
        return result;
    }
}
