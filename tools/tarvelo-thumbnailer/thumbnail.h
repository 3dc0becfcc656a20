// Which composed image a thumbnail shows, and how it is brought down to the thumbnail's size.
#ifndef TARVELO_TOOLS_THUMBNAILER_THUMBNAIL_H
#define TARVELO_TOOLS_THUMBNAILER_THUMBNAIL_H

#include <vector>

#include "iconfile/iconfile.h"

// The index of the image for a thumbnail of lSize pels: the smallest whose longer side is at
// least lSize, else the largest; among images of one size the one with the most colours (colour
// before monochrome, then the most bits per pel, then the most distinct opaque colours), then the
// first. -1 for no image.
LONG ChooseThumbnailImage(const std::vector<DecodedImage>& images, LONG lSize);

// The image scaled down so that its longer side is lSize, every target pel the average of the
// source area it covers (with alpha weighting the colours). An image no larger than lSize is
// returned as it is: thumbnails are never scaled up.
DecodedImage ScaleImageToFit(const DecodedImage& image, LONG lSize);

#endif
