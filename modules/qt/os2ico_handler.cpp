#include "qt/os2ico_handler.h"

#include <QImage>
#include <QVariant>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The type words of an OS/2 image ("IC", "CI", "PT", "CP") and the header sizes of 1.x and 2.x.
bool IsImageType(const uchar* p) {
    const uint32_t type = p[0] | (p[1] << 8);
    return type == 0x4349 || type == 0x4943 || type == 0x5450 || type == 0x5043;
}

bool IsHeaderSize(const uchar* p) {
    const uint32_t cb = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return cb == 26 || cb == 40 || cb == 78 || cb == 92;
}

// The whole file, or nothing when it is past the decoder's read limit or cannot be read.
bool ReadAll(QIODevice* device, std::vector<BYTE>& bytes) {
    constexpr qint64 cbChunk = 64 << 10;
    for (;;) {
        const size_t cbHeld = bytes.size();
        if (cbHeld > CB_MAXICONFILE) return false;
        bytes.resize(cbHeld + cbChunk);
        const qint64 cbRead = device->read(reinterpret_cast<char*>(bytes.data() + cbHeld), cbChunk);
        if (cbRead < 0) return false;
        bytes.resize(cbHeld + static_cast<size_t>(cbRead));
        if (cbRead == 0 && !device->waitForReadyRead(0)) return true;
    }
}

}  // namespace

bool Os2IconHandler::CanReadDevice(QIODevice* device) {
    const QByteArray head = device->peek(16);
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 6 || !IsHeaderSize(p + 2)) return false;
    if (IsImageType(p)) return true;
    return p[0] == 'B' && p[1] == 'A' && head.size() >= 16 && IsImageType(p + 14);
}

bool Os2IconHandler::Decode() const {
    if (!fDecoded_) {
        fDecoded_ = true;
        try {
            std::vector<BYTE> bytes;
            if (device() && ReadAll(device(), bytes)) {
                const BACKDROP white = {0xFFFFFF, 0, 0};
                DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), FALSE, white, decoded_);
            }
        } catch (const std::bad_alloc&) {
            decoded_ = DecodedFile();
        }
        // Windows icons and cursors are Qt's own ico plugin's.
        if (decoded_.status != ICON_OK || decoded_.format == ICONFORMAT_WINDOWS) decoded_.images.clear();
    }
    return !decoded_.images.empty();
}

bool Os2IconHandler::canRead() const {
    if (fDecoded_) return iCurrent_ < static_cast<int>(decoded_.images.size());
    return device() && CanReadDevice(device());
}

bool Os2IconHandler::read(QImage* image) {
    if (!Decode() || iCurrent_ >= static_cast<int>(decoded_.images.size())) return false;
    const DecodedImage& decoded = decoded_.images[static_cast<size_t>(iCurrent_)];
    QImage out(decoded.cx, decoded.cy, QImage::Format_RGBA8888);
    if (out.isNull()) return false;
    const size_t cbRow = 4 * static_cast<size_t>(decoded.cx);
    for (int y = 0; y < decoded.cy; ++y)
        std::memcpy(out.scanLine(y), &decoded.rgba[static_cast<size_t>(y) * cbRow], cbRow);
    if (IsPointerImage(decoded.info)) {
        out.setText("HotspotX", QString::number(decoded.info.xHotspot));
        out.setText("HotspotY", QString::number(decoded.info.yHotspot));
    }
    *image = out;
    return true;
}

int Os2IconHandler::imageCount() const { return Decode() ? static_cast<int>(decoded_.images.size()) : 0; }

bool Os2IconHandler::jumpToImage(int imageNumber) {
    if (imageNumber < 0 || imageNumber >= imageCount()) return false;
    iCurrent_ = imageNumber;
    return true;
}

bool Os2IconHandler::jumpToNextImage() { return jumpToImage(iCurrent_ + 1); }

int Os2IconHandler::currentImageNumber() const { return iCurrent_; }

QVariant Os2IconHandler::option(ImageOption option) const {
    if (option == ImageFormat) return QImage::Format_RGBA8888;
    if (option == Size && Decode() && iCurrent_ < static_cast<int>(decoded_.images.size())) {
        const DecodedImage& decoded = decoded_.images[static_cast<size_t>(iCurrent_)];
        return QSize(decoded.cx, decoded.cy);
    }
    return {};
}

bool Os2IconHandler::supportsOption(ImageOption option) const { return option == ImageFormat || option == Size; }
