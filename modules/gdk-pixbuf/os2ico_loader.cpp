// The gdk-pixbuf loader for OS/2 1.x and 2.x icons and pointers. It gathers the whole file, decodes
// it over white (so that inverting pels show as they do there) and gives the image a thumbnail of
// the largest size would show, as RGBA. Each load keeps its own state, so loads may run on any
// number of threads at once.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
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
};

void SetError(GError** error, GdkPixbufError code, const char* message) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    LoadContext* context = new (std::nothrow) LoadContext{sizeFunc, preparedFunc, updatedFunc, userData, {}};
    if (!context) SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory to load an OS/2 icon");
    return context;
}

// Files past the decoder's read limit are refused as they arrive, before they are held whole.
gboolean LoadIncrement(gpointer data, const guchar* buf, guint size, GError** error) {
    LoadContext* context = static_cast<LoadContext*>(data);
    if (size > CB_MAXICONFILE - context->bytes.size()) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "The OS/2 icon file is too large");
        return FALSE;
    }
    try {
        context->bytes.insert(context->bytes.end(), buf, buf + size);
    } catch (const std::bad_alloc&) {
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
    const BACKDROP white = {0xFFFFFF, 0, 0};
    DecodedFile decoded;
    DecodeIconImages(context->bytes.data(), static_cast<ULONG>(context->bytes.size()), FALSE, white, decoded);
    context->bytes = {};
    // Windows icons and cursors are gdk-pixbuf's own ico loader's.
    if (decoded.status == ICON_NOTICONFILE || decoded.format == ICONFORMAT_WINDOWS) {
        SetError(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "Not an OS/2 icon or pointer file");
        return FALSE;
    }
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

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = BeginLoad;
    module->stop_load = StopLoad;
    module->load_increment = LoadIncrement;
}

// The type words and header sizes the desktop's MIME types know the files by: a single image
// starts with its type and a header size of 26 or 40 (1.x) or 78 or 92 (2.x); a bitmap array
// ("BA") has its first element's type at offset 14. The size's upper three bytes are zero.
__attribute__((visibility("default"))) void fill_info(GdkPixbufFormat* info) {
    // clang-format off
#define SINGLE(type, size) {const_cast<char*>(type size "   "), const_cast<char*>("   zzz"), 100}
#define ARRAY(size, type) {const_cast<char*>("BA" size "   ........" type), const_cast<char*>("   zzzxxxxxxxx  "), 100}
    static GdkPixbufModulePattern signature[] = {
        SINGLE("IC", "\x1a"), SINGLE("IC", "("), SINGLE("IC", "N"), SINGLE("IC", "\\"),
        SINGLE("CI", "\x1a"), SINGLE("CI", "("), SINGLE("CI", "N"), SINGLE("CI", "\\"),
        SINGLE("PT", "\x1a"), SINGLE("PT", "("), SINGLE("PT", "N"), SINGLE("PT", "\\"),
        SINGLE("CP", "\x1a"), SINGLE("CP", "("), SINGLE("CP", "N"), SINGLE("CP", "\\"),
        ARRAY("\x1a", "IC"),  ARRAY("(", "IC"),  ARRAY("N", "IC"),  ARRAY("\\", "IC"),
        ARRAY("\x1a", "CI"),  ARRAY("(", "CI"),  ARRAY("N", "CI"),  ARRAY("\\", "CI"),
        ARRAY("\x1a", "PT"),  ARRAY("(", "PT"),  ARRAY("N", "PT"),  ARRAY("\\", "PT"),
        ARRAY("\x1a", "CP"),  ARRAY("(", "CP"),  ARRAY("N", "CP"),  ARRAY("\\", "CP"),
        {nullptr, nullptr, 0},
    };
#undef SINGLE
#undef ARRAY
    // clang-format on
    static const gchar* mimeTypes[] = {"image/x-os2-icon", "image/x-os2-pointer", nullptr};
    static const gchar* extensions[] = {"ico", "ptr", nullptr};
    info->name = const_cast<gchar*>("os2ico");
    info->signature = signature;
    info->description = const_cast<gchar*>("OS/2 icon and pointer");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("GPL-3.0-or-later");
}
}
