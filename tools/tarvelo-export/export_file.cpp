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
        case ICONFORMAT_OS2V1: return "\"OS/2 1.x\"";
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

// The file's line of JSON; images are the entries already written.
std::string DescribeFile(const std::string& path, const char* pszFormat, const std::string& images,
                         const std::string& error) {
    std::string json =
        "{\"file\": " + JsonString(path) + ", \"format\": " + pszFormat + ", \"images\": [" + images + "]";
    if (!error.empty()) json += ", \"error\": " + JsonString(error);
    return json + "}";
}

ExportResult Convert(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                     ParentDirectory& parent) {
    ExportResult result;
    std::string images;
    const char* pszFormat = "null";
    auto finish = [&](std::string error) {
        result.error = std::move(error);
        result.json = DescribeFile(job.path, pszFormat, images, result.error);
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
    DecodedFile file;
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, backdrop, file);
    if (file.status != ICON_OK) return finish(DescribeIconStatus(file.status));
    pszFormat = FormatName(file);

    std::string error;
    const OwnedFd dir{tree.OpenDirectory(job.outName, parent, error)};
    if (dir.fd < 0) return finish(error);
    std::vector<uint8_t> png;
    for (size_t i = 0; i < file.images.size(); ++i) {
        const auto& image = file.images[i];
        char szName[32];
        std::snprintf(szName, sizeof szName, "%02zu.png", i);
        const std::string outPath = job.outName.empty() ? szName : job.outName + "/" + szName;
        if (!EncodePng(image.pels.data(), options.fAlpha ? image.alpha.data() : nullptr,
                       static_cast<uint32_t>(image.cx), static_cast<uint32_t>(image.cy), png)) {
            error = "could not be encoded as " + options.outDir + "/" + outPath;
            break;
        }
        if (!ReplaceFileAt(dir.fd, szName, png, error)) {
            error = "could not be written as " + options.outDir + "/" + outPath + ": " + error;
            break;
        }
        char szEntry[160];
        std::snprintf(szEntry, sizeof szEntry,
                      "%s{\"index\": %zu, \"cx\": %ld, \"cy\": %ld, \"colour\": %s, \"png\": ", i ? ", " : "", i,
                      static_cast<long>(image.cx), static_cast<long>(image.cy), image.fColor ? "true" : "false");
        images += szEntry + JsonString(outPath);
        if (options.fAlpha) images += ", \"inverted\": " + std::to_string(image.cInverted);
        images += "}";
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
        result.json = DescribeFile(job.path, "null", "", result.error);
        return result;
    }
}
