// How the image a thumbnail shows is brought down to the thumbnail's size.
#ifndef TARVELO_TOOLS_THUMBNAILER_THUMBNAIL_H
#define TARVELO_TOOLS_THUMBNAILER_THUMBNAIL_H

#include <vector>

#include "iconfile/iconfile.h"

// The image scaled down so that its longer side is lSize, every target pel the average of the
// source area it covers (with alpha weighting the colours), in its RGBA form alone. An image no
// larger than lSize is returned as it is: thumbnails are never scaled up.
DecodedImage ScaleImageToFit(const DecodedImage& image, LONG lSize);

#endif
