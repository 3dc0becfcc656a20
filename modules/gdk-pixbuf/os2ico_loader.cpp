// The gdk-pixbuf loader for OS/2 1.x and 2.x icons and pointers. It gathers the whole file, decodes
// it over white (so that inverting pels show as they do there) and gives the image a thumbnail of
// the largest size would show, as RGBA. Each load keeps its own state, so loads may run on any
// number of threads at once.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "iconfile/iconfile.h"

namespace {

struct LoadContext {
    GdkPixbufModuleSizeFunc sizeFunc;
    GdkPixbufModulePreparedFunc preparedFunc;
    GdkPixbufModuleUpdatedFunc updatedFunc;
    gpointer userData;
    std::vector<BYTE> bytes;
    bool fFailed;  // a write failed: the load gives nothing
};

void SetError(GError** error, GdkPixbufError code, const char* message) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    LoadContext* context = new (std::nothrow) LoadContext{sizeFunc, preparedFunc, updatedFunc, userData, {}, false};
    if (!context) SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load an OS/2 icon");
    return context;
}

// Files past the decoder's read limit, all writes together, are refused as they arrive, before
// they are held whole. A load whose write failed stays failed: gdk-pixbuf then stops it at once,
// and what it held is not decoded.
gboolean LoadIncrement(gpointer data, const guchar* buf, guint size, GError** error) {
    LoadContext* context = static_cast<LoadContext*>(data);
    if (size > CB_MAXICONFILE - context->bytes.size()) {
        context->fFailed = true;
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "The OS/2 icon file is too large");
        return FALSE;
    }
    try {
        context->bytes.insert(context->bytes.end(), buf, buf + size);
    } catch (const std::bad_alloc&) {
        context->fFailed = true;
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load an OS/2 icon");
        return FALSE;
    }
    return TRUE;
}

// The image's picture, row by row into the pixbuf's own stride.
GdkPixbuf* NewPixbuf(const DecodedImage& image) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.cx, image.cy);
    if (!pixbuf) return nullptr;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const size_t cbRow = 4 * static_cast<size_t>(image.cx);
    for (size_t y = 0; y < static_cast<size_t>(image.cy); ++y)
        std::memcpy(pixels + y * stride, &image.rgba[y * cbRow], cbRow);
    return pixbuf;
}

void SetIntOption(GdkPixbuf* pixbuf, const char* key, long value) {
    gdk_pixbuf_set_option(pixbuf, key, std::to_string(value).c_str());
}

gboolean StopLoad(gpointer data, GError** error) try {
    const std::unique_ptr<LoadContext> context(static_cast<LoadContext*>(data));
    if (context->fFailed) {
        SetError(error, GDK_PIXBUF_ERROR_FAILED, "The OS/2 icon could not be loaded");
        return FALSE;
    }
    const ULONG cbFile = static_cast<ULONG>(context->bytes.size());
    // Windows icons and cursors are gdk-pixbuf's own ico loader's.
    if (!IsOS2IconFormat(RecognizeIconFile(context->bytes.data(), cbFile, cbFile))) {
        SetError(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "Not an OS/2 icon or pointer file");
        return FALSE;
    }
    const BACKDROP white = {0xFFFFFF, 0, 0};
    DecodedFile decoded;
    DecodeIconImages(context->bytes.data(), cbFile, FALSE, white, decoded);
    context->bytes = {};
    const LONG iImage = ChooseThumbnailImage(decoded.images, std::numeric_limits<LONG>::max());
    if (decoded.status != ICON_OK || iImage < 0) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "The OS/2 icon file holds no image that can be shown");
        return FALSE;
    }
    const DecodedImage& image = decoded.images[static_cast<size_t>(iImage)];

    // The caller may only want the size (a width or height of 0 then ends the load), or another
    // size, which gdk-pixbuf's loader scales to itself.
    if (context->sizeFunc) {
        gint cx = image.cx, cy = image.cy;
        context->sizeFunc(&cx, &cy, context->userData);
        if (cx == 0 || cy == 0) return TRUE;
    }
    GdkPixbuf* pixbuf = NewPixbuf(image);
    if (!pixbuf) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load an OS/2 icon");
        return FALSE;
    }
    SetIntOption(pixbuf, "os2ico::count", static_cast<long>(decoded.images.size()));
    if (IsPointerImage(image.info)) {
        SetIntOption(pixbuf, "x_hot", image.info.xHotspot);
        SetIntOption(pixbuf, "y_hot", image.info.yHotspot);
    }
    if (context->preparedFunc) context->preparedFunc(pixbuf, nullptr, context->userData);
    if (context->updatedFunc) context->updatedFunc(pixbuf, 0, 0, image.cx, image.cy, context->userData);
    g_object_unref(pixbuf);
    return TRUE;
} catch (const std::bad_alloc&) {
    SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load an OS/2 icon");
    return FALSE;
}

// One pattern of the signature for each type word, single or array, and each value of the table.
// The bytes up to the value's end: ' ' in the mask matches the byte, 'x' any, 'z' zero.
std::vector<GdkPixbufModulePattern> Signature() {
    std::vector<GdkPixbufModulePattern> patterns;
    auto add = [&](USHORT usType, bool fArray, size_t offValue, ULONG cb) {
        const size_t cch = std::max<size_t>(offValue + 4, fArray ? OFF_ARRAYELEMENTTYPE + 2 : 2);
        std::string prefix(cch, '.'), mask(cch, 'x');
        auto put = [&](size_t off, USHORT us) {
            prefix[off] = static_cast<char>(us);
            prefix[off + 1] = static_cast<char>(us >> 8);
            mask.replace(off, 2, "  ");
        };
        put(0, fArray ? BFT_BITMAPARRAY : usType);
        if (fArray) put(OFF_ARRAYELEMENTTYPE, usType);
        prefix[offValue] = static_cast<char>(cb);
        mask.replace(offValue, 4, " zzz");
        patterns.push_back({g_strdup(prefix.c_str()), g_strdup(mask.c_str()), 100});
    };
    for (const USHORT usType : {BFT_ICON, BFT_COLORICON, BFT_POINTER, BFT_COLORPOINTER})
        for (const bool fArray : {false, true})
            for (const OS2SIZEPATTERN& size : aOs2SizePatterns)
                for (ULONG cb = size.cbLow; cb <= size.cbHigh; ++cb)
                    add(usType, fArray, !size.fCbFix ? OFF_ICONCBSIZE : fArray ? OFF_ARRAYCBFIX : OFF_SINGLECBFIX, cb);
    patterns.push_back({nullptr, nullptr, 0});
    return patterns;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = BeginLoad;
    module->stop_load = StopLoad;
    module->load_increment = LoadIncrement;
}

// The signatures of the files, made from the recognizer's table: the type word of a single image
// or of an array (whose first element's type word is at offset 14) with a header size at offset 2,
// or with a cbFix of the first information header at its place. A size's upper three bytes are
// zero. The early layout has no signature.
__attribute__((visibility("default"))) void fill_info(GdkPixbufFormat* info) {
    // Made once and kept for the process's life, as gdk-pixbuf keeps the format.
    static const std::vector<GdkPixbufModulePattern>& signature = *new std::vector<GdkPixbufModulePattern>(Signature());
    static const gchar* mimeTypes[] = {"image/x-os2-icon", "image/x-os2-pointer", nullptr};
    static const gchar* extensions[] = {"ico", "ptr", nullptr};
    info->name = const_cast<gchar*>("os2ico");
    info->signature = const_cast<GdkPixbufModulePattern*>(signature.data());
    info->description = const_cast<gchar*>("OS/2 icon and pointer");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("GPL-3.0-or-later");
}
}
