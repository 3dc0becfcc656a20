// The Edit menu: Copy puts the selected image on the clipboard as a picture with transparency,
// so that image editors, office programs and browsers can paste it.
#include "app/app.h"
#include "iconfile/iconfile.h"
#include "program/images.h"

void CopyImage(HWND, LONG iImage) {
    DecodedImage image;
    PICTURE picture;
    BOOL fCopied = FALSE;

    if (QueryImagePelsOverWhite(iImage, image)) {
        picture = {image.cx, image.cy, image.rgba.data()};
        if (WinOpenClipbrd(hab)) {
            WinEmptyClipbrd(hab);
            fCopied = WinSetClipbrdData(hab, &picture, CF_PICTURE, 0);
            WinCloseClipbrd(hab);
        }
    }
    // No image to copy, or no clipboard to take it.
    if (!fCopied) WinAlarm(HWND_DESKTOP, WA_WARNING);
}
