/*
 * Decodes the device's whole file on the first call that needs an image and serves later calls
 * from the images kept. Until then canRead() answers from bytes it only peeks at, so asking it
 * leaves the file to be read. read() gives the image at iNext_ and moves on, while a jump sets
 * both iNext_ and iCurrent_. A file that cannot be read or is not an OS/2 one leaves no images,
 * and reads and jumps then fail.
 */
#include "qt/os2ico_handler.h"

#include <QImage>
#include <QVariant>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The whole file, or nothing when it is past the decoder's read limit or cannot be read.
bool ReadAll(QIODevice* device, std::vector<BYTE>& bytes) {
    constexpr qint64 cbChunk = 64 << 10;
    for (;;) {
        const size_t cbHeld = bytes.size();
        // Checked before each read, so a file past the limit is refused after at most one chunk
        // too many, and TRUE means the bytes are within it.
        if (cbHeld > CB_MAXICONFILE) return false;
        bytes.resize(cbHeld + cbChunk);
        const qint64 cbRead = device->read(reinterpret_cast<char*>(bytes.data() + cbHeld), cbChunk);
        if (cbRead < 0) return false;
        bytes.resize(cbHeld + static_cast<size_t>(cbRead));
        // An empty read ends the file only when nothing more is waiting, as a sequential device
        // can have no bytes for the moment.
        if (cbRead == 0 && !device->waitForReadyRead(0)) return true;
    }
}

}  // namespace

bool Os2IconHandler::CanReadDevice(QIODevice* device) {
    const QByteArray head = device->peek(CB_ICONFILEHEAD);
    // The early layout needs the file's length; a pipe's is not known.
    const qint64 cbLeft = device->isSequential() ? 0 : device->size() - device->pos();
    return IsOS2IconFormat(RecognizeIconFile(reinterpret_cast<const BYTE*>(head.constData()),
                                             static_cast<ULONG>(head.size()),
                                             cbLeft > 0 ? static_cast<uint64_t>(cbLeft) : 0));
}

bool Os2IconHandler::Decode() const {
    if (!fDecoded_) {
        // Set before the read, which uses up the device: a failed decode is remembered as no
        // images and is not tried again.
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
        if (decoded_.status != ICON_OK || !IsOS2IconFormat(decoded_.format)) decoded_.images.clear();
    }
    return !decoded_.images.empty();
}

bool Os2IconHandler::canRead() const {
    if (fDecoded_) return iNext_ < static_cast<int>(decoded_.images.size());
    return device() && CanReadDevice(device());
}

bool Os2IconHandler::read(QImage* image) {
    if (!Decode() || iNext_ >= static_cast<int>(decoded_.images.size())) return false;
    const DecodedImage& decoded = decoded_.images[static_cast<size_t>(iNext_)];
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
    // Reached only with an image delivered, so a failed read leaves both positions. After the
    // first read iCurrent_ is 0 and iNext_ is 1.
    iCurrent_ = iNext_++;
    return true;
}

int Os2IconHandler::imageCount() const { return Decode() ? static_cast<int>(decoded_.images.size()) : 0; }

bool Os2IconHandler::jumpToImage(int imageNumber) {
    if (imageNumber < 0 || imageNumber >= imageCount()) return false;
    iCurrent_ = iNext_ = imageNumber;
    return true;
}

// Counts from iCurrent_: after image 0 was read this goes to image 1, the one read() would give
// anyway.
bool Os2IconHandler::jumpToNextImage() { return jumpToImage(iCurrent_ + 1); }

int Os2IconHandler::currentImageNumber() const { return iCurrent_; }

QVariant Os2IconHandler::option(ImageOption option) const {
    if (option == ImageFormat) return QImage::Format_RGBA8888;
    // The size of the image read() gives next; after the last one, an invalid QVariant.
    if (option == Size && Decode() && iNext_ < static_cast<int>(decoded_.images.size())) {
        const DecodedImage& decoded = decoded_.images[static_cast<size_t>(iNext_)];
        return QSize(decoded.cx, decoded.cy);
    }
    return {};
}

bool Os2IconHandler::supportsOption(ImageOption option) const { return option == ImageFormat || option == Size; }
