/*
 * Converts the file of one job into PNG files and a JSON object that describes it. Convert opens
 * the file and lists its resources: a program goes on to ConvertProgram, which decodes resource by
 * resource, and anything else is read whole and decoded once. Both paths share WriteImages, which
 * adds to the JSON and the image count as it goes, so a failure halfway still reports what was
 * written before it. Errors travel as text into both the result and its JSON, and ExportFile turns
 * a failed allocation into such a result too.
 */
#include "export_file.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#include "pngencode/png_encode.h"
#include "common/read_input.h"
#include "hostfile/replace_file.h"
#include "common/text_escape.h"
#include "exefile/exefile.h"
#include "iconfile/iconfile.h"

namespace {

std::string BareName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns a finished JSON value, quotes included, so that an unknown format can be a bare null.
// Callers insert it as it is and must not quote or escape it again.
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

// Closes the directory on each way out of WriteImages; -1 stands for no directory. A copy would
// close the same descriptor twice, so it is built in place and not passed on.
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
    // Reached only by a value outside the cases above, so that the JSON still gets a string.
    return "icon";
}

// One image's object: what the file says of it, and pngPath, its PNG under OUTDIR, unless empty.
std::string DescribeImage(size_t i, const DecodedImage& image, const std::string& pngPath, bool fInverted) {
    const ICONIMAGEINFO& info = image.info;
    // Only numbers and fixed words go through this buffer. Text of unknown length, such as the
    // path, is appended to the string afterwards, where it cannot be cut off.
    char sz[256];
    std::snprintf(sz, sizeof sz,
                  "{\"index\": %zu, \"element\": %ld, \"type\": \"%s\", \"cx\": %ld, \"cy\": %ld, \"bpp\": %u, "
                  "\"colours\": %lu, \"colour\": %s",
                  i, static_cast<long>(info.iElement), TypeName(info.type), static_cast<long>(image.cx),
                  static_cast<long>(image.cy), static_cast<unsigned>(info.cBitCount),
                  static_cast<unsigned long>(info.cColors), image.fColor ? "true" : "false");
    std::string json = sz;
    // Members from here on are left out when they do not apply, so a reader of the JSON must treat
    // them as optional.
    if (info.fHotspot)
        json += ", \"hotspot\": [" + std::to_string(info.xHotspot) + ", " + std::to_string(info.yHotspot) + "]";
    // One nonzero side is enough to write both, so a 0 can appear in the pair.
    if (info.cxDisplay != 0 || info.cyDisplay != 0)
        json += ", \"display\": [" + std::to_string(info.cxDisplay) + ", " + std::to_string(info.cyDisplay) + "]";
    if (info.fPng) json += ", \"compression\": \"png\"";
    if (!pngPath.empty()) json += ", \"png\": " + JsonString(pngPath);
    // WriteImages passes fAlpha here, so the count appears only with --alpha, even when it is 0.
    if (fInverted) json += ", \"inverted\": " + std::to_string(image.cInverted);
    return json + "}";
}

// Gives the objects joined by commas without the brackets, which the callers add; an empty list
// gives an empty string.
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
    // pszFormat and images are already JSON and go in unescaped, while path and error are plain
    // text and have to pass through JsonString.
    std::string json =
        "{\"file\": " + JsonString(path) + ", \"format\": " + pszFormat + ", \"images\": [" + images + "]";
    if (!skipped.empty()) json += ", \"skipped\": [" + DescribeSkipped(skipped) + "]";
    if (!error.empty()) json += ", \"error\": " + JsonString(error);
    return json + "}";
}

// An empty outName means the top of OUTDIR: "00.png" stays "00.png", without the leading slash
// that would make it an absolute path, and "a/b" gives "a/b/00.png".
std::string JoinOut(const std::string& outName, const std::string& name) {
    return outName.empty() ? name : outName + "/" + name;
}

// Writes each image of the file into outName (unless listing) and describes it in images; error
// says what could not be written.
void WriteImages(const DecodedFile& file, const std::string& outName, const ExportOptions& options,
                 const OutputTree& tree, ParentDirectory& parent, std::string& images, size_t& cImages,
                 std::string& error) {
    // When listing, the output tree is not touched and -1 is held instead, which is why the check
    // below looks at fList as well.
    const OwnedFd dir{options.fList ? -1 : tree.OpenDirectory(outName, parent, error)};
    if (!options.fList && dir.fd < 0) return;
    std::vector<uint8_t> png;
    for (size_t i = 0; i < file.images.size(); ++i) {
        const auto& image = file.images[i];
        std::string outPath;
        if (!options.fList) {
            char szName[32];
            // Two digits are the least, not the limit: image 7 becomes 07.png and image 123
            // becomes 123.png. The number counts decoded images and can differ from the element
            // number in the file, which the JSON gives separately.
            std::snprintf(szName, sizeof szName, "%02zu.png", i);
            outPath = JoinOut(outName, szName);
            const bool fEncoded = options.fAlpha ? EncodeRgbaPng(image.rgba.data(), static_cast<uint32_t>(image.cx),
                                                                 static_cast<uint32_t>(image.cy), png)
                                                 : EncodeRgbPng(image.pels.data(), static_cast<uint32_t>(image.cx),
                                                                static_cast<uint32_t>(image.cy), png);
            if (!fEncoded) {
                // The first failure ends the file. Images before it keep their PNG files, their
                // JSON and their place in cImages.
                error = "could not be encoded as " + options.outDir + "/" + outPath;
                return;
            }
            // A link planted where a PNG goes is refused, so that nothing is written outside OUTDIR.
            hostfile::ReplaceError failure;
            if (!hostfile::ReplaceFileAt(dir.fd, szName, png.data(), png.size(), {hostfile::Links::Refuse, false},
                                         failure)) {
                error = "could not be written as " + options.outDir + "/" + outPath + ": " + failure.reason;
                return;
            }
        }
        // Added only after the PNG is in place, so the JSON names no file that failed to be
        // written. As a failure leaves the loop, i > 0 also means that an object is already there
        // to put a comma after.
        images += (i ? ", " : "") + DescribeImage(i, image, outPath, options.fAlpha);
        ++cImages;
    }
}

BACKDROP BackdropFor(const ExportOptions& options) {
    // With alpha, inverted pels show as they would over white.
    return {options.fAlpha ? 0xFFFFFFu : options.rgbBackground, 0, 0};
}

// The directory of a program's resource: "<type>-<id>", with its language after it when the
// program holds that type and id in more than one; a name string's bytes that could not stand
// in a file name become "_".
std::string ResourceDirectory(const ExeListing& listing, const ExeResource& resource) {
    // A slash in a resource's name would otherwise split it into two directories: "A/B" becomes
    // "A_B".
    std::string name = std::string(ExeResourceTypeName(resource.kind)) + "-" + ExeResourceIdText(resource);
    for (char& ch : name)
        if (ch == '/' || static_cast<unsigned char>(ch) < 0x20) ch = '_';
    // Looks for another resource with the same kind, id and name; comparing addresses keeps a
    // resource from matching itself. Two that differ only in language, say 1033 and 1031, get
    // "-1033" and "-1031" at the end and so do not share a directory.
    for (const ExeResource& other : listing.resources)
        if (&other != &resource && other.kind == resource.kind && other.id == resource.id &&
            other.name == resource.name)
            return name + "-" + std::to_string(resource.language);
    return name;
}

// A resource's type and its number or name, without the closing brace.
std::string OpenResource(const std::string& type, ULONG id, const std::string& name) {
    // A resource with a name gets a JSON string as its id, one without a name gets a number. The
    // brace stays open so that DescribeResource can add the language.
    return "{\"type\": " + JsonString(type) + ", \"id\": " + (name.empty() ? std::to_string(id) : JsonString(name));
}

std::string DescribeResource(const ExeResource& resource) {
    std::string json = OpenResource(ExeResourceKindName(resource.kind), resource.id, resource.name);
    // Language 0 is left out rather than written as 0.
    if (resource.language) json += ", \"language\": " + std::to_string(resource.language);
    return json + "}";
}

// What a skipped entry of a program names: "resource" and its object as a shown resource has
// it, or for a run of resources "resources" and the type they have in common (none for all).
std::string DescribePassedOver(const ExeSkipped& passed) {
    // The single form adds the brace that OpenResource leaves open.
    if (!passed.fRun) return "\"resource\": " + OpenResource(passed.type, passed.id, passed.name) + "}";
    return passed.type.empty() ? "\"resources\": {}" : "\"resources\": {\"type\": " + JsonString(passed.type) + "}";
}

// A program: each icon and pointer resource decoded as the icon file it gives, its images under
// OUTDIR/<file>/<type>-<id>/; the resources that cannot be read or show nothing are skipped with
// the reason.
ExportResult ConvertProgram(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                            ParentDirectory& parent, InputFile& input, ExeListing& listing) {
    ExportResult result;
    std::string resources, skipped, error;
    // Takes what as a finished JSON member and reason as plain text. Counting here keeps cSkipped
    // in step with the entries in the skipped list.
    auto skip = [&](const std::string& what, const std::string& reason) {
        skipped +=
            (skipped.empty() ? "" : ", ") + std::string("{") + what + ", \"reason\": " + JsonString(reason) + "}";
        ++result.cSkipped;
    };
    // Entries that the listing itself passed over come first, before those that fail in the loop
    // below.
    for (const ExeSkipped& passed : listing.skipped) skip(DescribePassedOver(passed), passed.reason);
    size_t cShown = 0;
    // Only a failure to write ends the loop, as it sets error. A resource that cannot be read or
    // decoded is noted by skip and the next one is tried.
    for (size_t i = 0; i < listing.resources.size() && error.empty(); ++i) {
        const ExeResource& resource = listing.resources[i];
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!ReadExeResource(input, listing, i, bytes, reason)) {
            skip("\"resource\": " + DescribeResource(resource), reason);
            continue;
        }
        DecodedFile file;
        // Resources of each kind but EXERES_CURSORGROUP are decoded with the icon flag set. The
        // kind decides here, so --as has no effect on a program's resources.
        DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), resource.kind != EXERES_CURSORGROUP,
                         BackdropFor(options), file);
        if (file.status != ICON_OK) {
            skip("\"resource\": " + DescribeResource(resource), DescribeIconStatus(file.status));
            continue;
        }
        std::string images;
        // result.cImages is passed by reference and grows across the resources, while images
        // starts empty for each one.
        WriteImages(file, JoinOut(job.outName, ResourceDirectory(listing, resource)), options, tree, parent, images,
                    result.cImages, error);
        // Added even when WriteImages has just failed, so that the images it did write are still
        // described.
        resources += std::string(cShown++ ? ", " : "") + "{\"resource\": " + DescribeResource(resource) +
                     ", \"format\": " + FormatName(file) + ", \"images\": [" + images + "]";
        if (!file.skipped.empty()) resources += ", \"skipped\": [" + DescribeSkipped(file.skipped) + "]";
        resources += "}";
        // The total mixes whole resources, counted in skip, with single images left out of a
        // resource that is shown.
        result.cSkipped += file.skipped.size();
    }
    // Damage is reported only after the resources that could be listed have been exported, so a
    // damaged program can give both images and an error. A write error comes first, and damage
    // goes before the message that nothing was found.
    if (error.empty() && listing.status == EXE_DAMAGED) error = "is a damaged program (" + listing.reason + ")";
    // cShown counts decoded resources, so 0 means that each one was skipped or that there were
    // none.
    if (error.empty() && cShown == 0)
        error = listing.resources.empty() ? "holds no icon or pointer" : "holds no icon or pointer that can be shown";
    result.error = error;
    result.json = "{\"file\": " + JsonString(job.path) + ", \"program\": \"" + ExeFormatName(listing.format) +
                  "\", \"bitmaps\": " + std::to_string(listing.cBitmaps) + ", \"resources\": [" + resources + "]";
    if (!skipped.empty()) result.json += ", \"skipped\": [" + skipped + "]";
    if (!error.empty()) result.json += ", \"error\": " + JsonString(error);
    result.json += "}";
    return result;
}

ExportResult Convert(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                     ParentDirectory& parent) {
    ExportResult result;
    std::string images;
    const char* pszFormat = "null";
    DecodedFile file;
    // Captures by reference, so each exit reports the state reached by then: before decoding the
    // format is null and both lists are empty, and after a failed write the images already done
    // are included.
    auto finish = [&](std::string error) {
        result.error = std::move(error);
        result.cSkipped = file.skipped.size();
        result.json = DescribeFile(job.path, pszFormat, images, file.skipped, result.error);
        return result;
    };
    // A job can arrive with an error already set; it is reported like any other failure and its
    // file is not opened.
    if (!job.error.empty()) return finish(job.error);

    InputFile input;
    ICONSTATUS status = input.Open(job.path);
    if (status != ICON_OK) return finish(DescribeIconStatus(status));
    ExeListing listing;
    // Comes before ReadAll because the size limit there must not apply to programs: their
    // resources are read through input piece by piece. Only a file that is no program goes on to
    // be read whole.
    ListExeResources(input, listing);
    if (listing.format != EXEFORMAT_NONE) return ConvertProgram(job, options, tree, parent, input, listing);

    std::vector<BYTE> bytes;
    status = input.ReadAll(bytes);
    // The shift turns bytes into MiB: 16777216 >> 20 is 16.
    if (status == ICON_TOOLARGE)
        return finish(std::string(DescribeIconStatus(status)) + ": over the " + std::to_string(CB_MAXICONFILE >> 20) +
                      " MiB limit");
    if (status != ICON_OK) return finish(DescribeIconStatus(status));
    // Without --as the name decides, and only its last part is looked at, so the directories in
    // the path have no say.
    const BOOL fIconFile =
        options.readAs == ReadAs::ByName ? IsIconFileName(BareName(job.path).c_str()) : options.readAs == ReadAs::Icon;
    DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, BackdropFor(options), file);
    if (file.status != ICON_OK) return finish(DescribeIconStatus(file.status));
    pszFormat = FormatName(file);

    std::string error;
    WriteImages(file, job.outName, options, tree, parent, images, result.cImages, error);
    // An empty error means success; otherwise the format and the finished images are still
    // reported with it.
    return finish(error);
}

}  // namespace

ExportResult ExportFile(const ExportJob& job, const ExportOptions& options, const OutputTree& tree,
                        ParentDirectory& parent) {
    // Only a failed allocation is caught. The result is built anew, so images described before the
    // failure are not in it, even if their PNG files were already written.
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
