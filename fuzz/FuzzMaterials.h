// Fonts, images and rectangles built from fuzz bytes, shared by the targets.
#pragma once

#include <cstdint>

#include "FuzzInput.h"
#include "ZQMap.h"

namespace zqfuzz {

/// A font: one of a few installed and missing families, any pixel size
/// (usually small), any colour, any halo width, bold or not.
ZQ_Common::CZQFont MakeFont(FuzzInput& in);
/// An image of −2 … 21 pixels a side (negative sizes make an empty image),
/// filled with any colour and crossed by a second colour so that turned or
/// clipped drawing has something to show.
ZQ_Common::CPixelBuffer MakeImage(FuzzInput& in);
/// A rectangle with edges near a surface `extent` pixels across, or anywhere
/// in the int32 range; empty and inverted rectangles included.
ZQ_Common::CZQRect MakeRect(FuzzInput& in, int32_t extent);
/// A screen point near a surface `extent` pixels across, or anywhere.
tagPOINT MakePoint(FuzzInput& in, int32_t extent);
/// A colour: mostly opaque 0xRRGGBB, sometimes with any top byte.
unsigned long MakeColour(FuzzInput& in);

}  // namespace zqfuzz
