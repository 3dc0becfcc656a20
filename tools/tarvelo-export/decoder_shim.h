// Temporary: the decoder interface the tool is written against (status reasons, a backdrop,
// transparency and inverted pels per image, a whole-file read), made from today's loader under
// one lock. Goes when the loader offers it itself.
#ifndef TARVELO_TOOLS_EXPORT_DECODER_SHIM_H
#define TARVELO_TOOLS_EXPORT_DECODER_SHIM_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "gpi/reset_colour.h"
#include "iconfile/iconfile.h"

// ReadIconFileBytes reports the failures of the file itself, DecodeIconImages the last two, which
// concern its content.
enum ICONSTATUS { ICON_OK, ICON_NOTFOUND, ICON_NOTAFILE, ICON_UNREADABLE, ICON_TOOLARGE, ICON_NOTICONFILE, ICON_NOIMAGES };

// Each text completes a sentence that begins with the file's name. The return after the switch
// serves a value outside the enum.
inline PCSZ DescribeIconStatus(ICONSTATUS status) {
    switch (status) {
        case ICON_OK: return "was read";
        case ICON_NOTFOUND: return "does not exist";
        case ICON_NOTAFILE: return "is not a regular file";
        case ICON_UNREADABLE: return "cannot be read";
        case ICON_TOOLARGE: return "is over the 64 MiB limit";
        case ICON_NOTICONFILE: return "is not an icon or pointer file";
        case ICON_NOIMAGES: return "holds no image that can be shown";
    }
    return "cannot be read";
}

typedef struct _BACKDROP {
    ULONG rgbLight;
    ULONG rgbDark;
    LONG cxSquare;
} BACKDROP;

// alpha holds one byte per pel in the order of pels, 0 or 255; cInverted counts the pels that
// invert what lies behind them.
struct ShimImage : DecodedImage {
    std::vector<uint8_t> alpha;
    ULONG cInverted = 0;
};

struct DecodedFile {
    ICONSTATUS status = ICON_OK;
    BOOL fOS2v2Format = FALSE;
    BOOL fWinFormat = FALSE;
    std::vector<ShimImage> images;
};

inline ICONSTATUS ReadIconFileBytes(PCSZ pszFileName, std::vector<BYTE>& bytes) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the type check
    // can refuse it.
    const int fd = open(pszFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ICON_NOTFOUND : ICON_UNREADABLE;
    struct stat st;
    ICONSTATUS status = ICON_OK;
    if (fstat(fd, &st) != 0) status = ICON_UNREADABLE;
    else if (!S_ISREG(st.st_mode)) status = ICON_NOTAFILE;
    else if (st.st_size > (64 << 20)) status = ICON_TOOLARGE;
    if (status == ICON_OK) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t cbDone = 0;
        while (cbDone < bytes.size()) {
            const ssize_t cb = read(fd, bytes.data() + cbDone, bytes.size() - cbDone);
            if (cb <= 0) break;
            cbDone += static_cast<size_t>(cb);
        }
        if (cbDone != bytes.size()) status = ICON_UNREADABLE;
    }
    close(fd);
    // bytes is not cleared on failure, so it has a meaning only with ICON_OK.
    return status;
}

inline void DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, const BACKDROP& backdrop, DecodedFile& out) {
    static std::mutex mutex;
    // Held over all three decodes, so that another thread in this function cannot set its own
    // reset colour between a SetResetColour and the decode that depends on it.
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<DecodedImage> over, white, black;
    platform::gpi::SetResetColour(backdrop.rgbLight);
    // The loader's overload with four arguments, not a recursion. The decodes over white and black
    // serve only to find out which pels depend on the backdrop.
    DecodeIconImages(pb, cb, fIconFile, over);
    platform::gpi::SetResetColour(0xFFFFFF);
    DecodeIconImages(pb, cb, fIconFile, white);
    platform::gpi::SetResetColour(0);
    DecodeIconImages(pb, cb, fIconFile, black);
    out = DecodedFile{};
    // The type word is little-endian: the bytes 49 43 give 0x4349.
    const USHORT usType = cb >= 2 ? (USHORT)(pb[0] | (pb[1] << 8)) : 0;
    out.fWinFormat = usType == 0;
    out.fOS2v2Format = TRUE;
    for (size_t i = 0; i < over.size(); ++i) {
        ShimImage image;
        static_cast<DecodedImage&>(image) = over[i];
        for (size_t k = 0; k < image.pels.size(); ++k) {
            // A pel that is white over white and black over black lets the backdrop through; one
            // that comes out the other way round inverts it. A pel with a colour of its own is the
            // same in both and passes neither test. The indexing relies on all three decodes
            // giving the same images in the same sizes.
            const bool fShows = white[i].pels[k] == 0xFFFFFF && black[i].pels[k] == 0;
            const bool fInverts = white[i].pels[k] == 0 && black[i].pels[k] == 0xFFFFFF;
            // Inverted pels count as opaque and keep the colour they have over rgbLight.
            image.alpha.push_back(fShows ? 0 : 255);
            image.cInverted += fInverts;
        }
        out.images.push_back(std::move(image));
    }
    // With no images, a known type word means an icon file with nothing to show, any other word a
    // different kind of file.
    if (out.images.empty()) out.status = usType == 0 || usType == BFT_BITMAPARRAY || usType == BFT_ICON || usType == BFT_COLORICON || usType == BFT_POINTER || usType == BFT_COLORPOINTER ? ICON_NOIMAGES : ICON_NOTICONFILE;
}

#endif
