// The Edit menu: Copy puts the selected image on the clipboard as a picture with transparency,
// so that image editors, office programs and browsers can paste it.
#include <vector>

#include "app/app.h"
#include "iconfile/iconfile.h"
#include "program/images.h"

void CopyImage(HWND, LONG iImage) {
    DecodedImage image;
    std::vector<ULONG> aulArgb;
    PICTURE picture;
    size_t i;
    BOOL fCopied = FALSE;

    if (QueryImagePelsOverWhite(iImage, image)) {
        // A file's own alpha goes with the image's own colours, not blended over anything.
        const std::vector<uint32_t>& colours = ColoursForAlpha(image);
        aulArgb.resize(colours.size());
        for (i = 0; i < aulArgb.size(); i++) aulArgb[i] = ((ULONG)image.alpha[i] << 24) | colours[i];
        picture = {image.cx, image.cy, aulArgb.data()};
        if (WinOpenClipbrd(hab)) {
            WinEmptyClipbrd(hab);
            fCopied = WinSetClipbrdData(hab, &picture, CF_PICTURE, 0);
            WinCloseClipbrd(hab);
        }
    }
    // No image to copy, or no clipboard to take it.
    if (!fCopied) WinAlarm(HWND_DESKTOP, WA_WARNING);
}
