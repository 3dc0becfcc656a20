// The main window's images as a screen reader follows them: the client answers WM_QUERYACCITEM.
#include <cstdio>

#include "app/app.h"
#include "program/images.h"

BOOL DescribeImageForReader(LONG iItem, PACCITEM pItem) {
    CHAR szDepth[32];

    if (!pItem) return FALSE;
    // Answered ahead of the range check, which is for indexes into aImages; rcl and fSelected stay
    // as the caller left them.
    if (iItem == ACCITEM_WINDOW) {
        pItem->cItems = cImages;
        std::snprintf(pItem->szName, sizeof(pItem->szName), "Images");
        return TRUE;
    }
    if (iItem < 0 || iItem >= cImages) return FALSE;
    const IMAGEENTRY& image = aImages[iItem];
    DescribeImageDepth(image.info, szDepth, sizeof(szDepth));
    // Indexes count from 0, spoken positions from 1: iItem 2 of 13 images gives "Image 3 of 13".
    std::snprintf(pItem->szName, sizeof(pItem->szName), "Image %ld of %ld, %s, %ld by %ld, %s", (long)iItem + 1,
                  (long)cImages, ImageTypeName(image.info), (long)image.cx, (long)image.cy, szDepth);
    // As LayoutImages last placed it, without the bevel; scrolling can put it outside the client.
    pItem->rcl = image.rclImage;
    pItem->fSelected = iItem == iSelImage;
    return TRUE;
}
