// The Qt image handler for OS/2 1.x and 2.x icons and pointers: every image of the file, in file
// order, as ARGB32 over white (inverting pels show as they do there), with a pointer's hotspot.
#ifndef TARVELO_MODULES_QT_OS2ICO_HANDLER_H
#define TARVELO_MODULES_QT_OS2ICO_HANDLER_H

#include <QImageIOHandler>

#include "iconfile/iconfile.h"

class Os2IconHandler : public QImageIOHandler {
public:
    // TRUE when the device's first bytes are those of an OS/2 icon or pointer file, as the
    // decoder recognises them; the device is left where it was.
    static bool CanReadDevice(QIODevice* device);

    // Each image once, in file order: FALSE after the last (jumpToImage goes back), so that
    // reading until canRead() is FALSE ends, and QMovie plays the images once (loopCount() is
    // the default 0).
    bool canRead() const override;
    bool read(QImage* image) override;
    int imageCount() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;
    int currentImageNumber() const override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

private:
    // Reads and decodes the device's file the first time it is needed; FALSE when it shows nothing.
    bool Decode() const;

    mutable bool fDecoded_ = false;
    mutable DecodedFile decoded_;
    int iCurrent_ = 0;  // the image read last or jumped to
    int iNext_ = 0;     // the image read() gives
};

#endif
