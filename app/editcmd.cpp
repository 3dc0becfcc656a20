// The Edit menu: Copy puts the selected image on the clipboard as a picture with transparency,
// so that image editors, office programs and browsers can paste it.
#include <vector>

#include "app/app.h"
#include "iconfile/iconfile.h"

void CopyImage(HWND, LONG iImage) {
    DecodedImage image;
    std::vector<ULONG> aulArgb;
    PICTURE picture;
    size_t i;
    BOOL fCopied = FALSE;

    if (QueryImagePelsOverWhite(iImage, image)) {
        aulArgb.resize(image.pels.size());
        for (i = 0; i < aulArgb.size(); i++) aulArgb[i] = ((ULONG)image.alpha[i] << 24) | image.pels[i];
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
