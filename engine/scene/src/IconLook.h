// The pixels a symbol's icon shows: the sprite's image coloured, stretched,
// faded, turned and moved as the layer says, made once per look.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ZQMap.h"
#include "ZQ_Common/Style/StyleColour.h"

namespace zqmap {

/// Turns a sprite icon into the image a symbol layer draws centred on its
/// anchor, so the drawing library's plain image operation draws every icon
/// property:
/// - a signed-distance icon (`sdf: true`; its alpha is the distance to the
///   outline, 0.75 on it, one pixel of the sheet an eighth) is filled with
///   `icon-color` and ringed by `icon-halo-color`, `icon-halo-width` pixels
///   wide and `icon-halo-blur` pixels soft, the halo under the fill;
/// - `icon-text-fit` stretches the icon to a width and height;
/// - `icon-opacity` fades it;
/// - `icon-offset` moves it (the image grows so that its middle stays on
///   the anchor) and `icon-rotate` turns it about the anchor, the offset
///   turning with it.
/// Images are kept by icon and look; past kMaxBytes an icon is drawn as its
/// sprite has it. The images live until Clear.
class IconLook {
public:
    static constexpr uint64_t kMaxBytes = 16u << 20;
    /// The largest offset, in pixels, an icon is moved by.
    static constexpr int kMaxOffset = 512;

    struct Style {
        bool sdf = false;
        zqstyle::StyleColour colour{0, 0, 0, 1};
        zqstyle::StyleColour halo{0, 0, 0, 0};
        double haloWidth = 0, haloBlur = 0;
        /// Screen pixels per pixel of the sheet (icon-size over the
        /// sheet's ratio): the distance field's scale.
        double scale = 1;
        double opacity = 1;
        /// Degrees, clockwise.
        double rotate = 0;
        /// Stretched size in pixels; 0 keeps the icon's own.
        int width = 0, height = 0;
        /// Pixels right and down.
        double offsetX = 0, offsetY = 0;
        /// A signed-distance icon neither offset nor turned: how far (0 … 1
        /// pixel, right and down) its field lies within an image one column
        /// and one row wider, so that it can stand between whole pixels and
        /// still be drawn pixel for pixel.
        double shiftX = 0, shiftY = 0;
    };
    /// What to draw centred on the anchor, and where the icon's own pixels
    /// lie relative to the anchor (what collides and must be on screen).
    struct Result {
        ZQ_Common::CPixelBuffer* image = nullptr;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    /// `icon` (the sprite's image of `name`, scaled by icon-size) drawn as
    /// `style` says; the icon itself when the look changes nothing.
    Result Get(const std::string& name, ZQ_Common::CPixelBuffer* icon, const Style& style);
    /// Forgets every image made (none may be held any more).
    void Clear();
    uint64_t Bytes() const { return m_bytes; }

    /// The signed-distance icon filled and haloed, premultiplied (exposed
    /// for tests).
    static ZQ_Common::CPixelBuffer Sdf(const ZQ_Common::CPixelBuffer& icon, const Style& style);

private:
    std::map<std::string, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_made;
    uint64_t m_bytes = 0;
};

}  // namespace zqmap
