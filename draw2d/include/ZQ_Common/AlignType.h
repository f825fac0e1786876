// Placement of text inside its rectangle.
#pragma once

/// Horizontal (left, centre, right) by vertical (top, middle, bottom)
/// placement of a text block inside the rectangle given to CGraphics::TextOut.
/// Global, as on the platform.
enum AlignType {
    ALIGN_LEFT_TOP = 0,
    ALIGN_CENTER_TOP = 1,
    ALIGN_RIGHT_TOP = 2,
    ALIGN_LEFT_MIDDLE = 3,
    ALIGN_CENTER_MIDDLE = 4,
    ALIGN_RIGHT_MIDDLE = 5,
    ALIGN_LEFT_BOTTOM = 6,
    ALIGN_CENTER_BOTTOM = 7,
    ALIGN_RIGHT_BOTTOM = 8
};
