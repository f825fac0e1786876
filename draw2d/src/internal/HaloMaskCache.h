// The halos of straight labels, each drawn once into an alpha mask and kept.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ZQ_Common {
namespace Draw2DInternal {

/// A straight label's halo is its glyphs' coverage grown by the halo's
/// radius: the text stamped at every whole-pixel offset within a small
/// radius (HaloStamps), a wider one stroked along the glyph outlines. Drawn
/// onto the surface for every label of every frame, a halo of radius 2 costs
/// twenty text draws. Here it is drawn once into an A8 mask, kept by what
/// its pixels depend on (the caller's key: font, halo, alignment and text),
/// and a frame composites the halo colour through it in one operation.
///
/// Labels start on whole pixels and cairo puts glyphs on whole pixels, so
/// a label's coverage is the same wherever it lands and one mask serves
/// every place. Where stamps overlap, the mask sums their coverage in eight
/// bits once, where the stamped surface summed it in each channel: the
/// composite then differs from stamping by at most three levels, at the
/// halo's rim (on the sample's maps by one or two, on 0.1 to 0.7 % of the
/// pixels). Stroked halos are the same coverage either way.
///
/// Memory is bounded: masks are kept up to a budget of bytes and the least
/// recently used go first; a mask larger than the whole budget is drawn for
/// the one call and not kept.
class HaloMaskCache {
public:
    /// Enough for a few hundred labels of a map's frame (a label of twelve
    /// letters at 13 pixels with a halo of 2 takes about 2 KiB).
    static constexpr size_t kDefaultBudget = 512 * 1024;
    /// Halos up to this radius are stamped and wider ones stroked: the stamps
    /// grow with the square of the radius, a stroke costs about as much at
    /// any width but draws rounder, fuller rims than small stamps do.
    static constexpr int kMaxStampedHalo = 4;
    /// Curve flattening tolerance of stroked halos, in pixels: stroking glyph
    /// curves finely costs many times the label's own drawing, and a halo's
    /// rim needs no such precision.
    static constexpr double kStrokeTolerance = 0.5;

    /// A halo's mask, with where the layout's origin lies in it.
    struct Mask {
        cairo_surface_t* surface;
        int originX;
        int originY;
    };

    explicit HaloMaskCache(size_t budget = kDefaultBudget);
    ~HaloMaskCache();
    HaloMaskCache(const HaloMaskCache&) = delete;
    HaloMaskCache& operator=(const HaloMaskCache&) = delete;

    /// The mask of the halo of `radius` (> 0) around `layout`, found by
    /// `key` or drawn and kept under it. Null when cairo could not draw it
    /// (out of memory): nothing is kept then. Valid until the next call.
    const Mask* Get(const std::string& key, PangoLayout* layout, int radius);
    /// Whether the halo of `radius` around `layout` makes a mask within the
    /// budget. A larger one (a huge font, a long text) would be drawn whole,
    /// however little of it the surface shows: it is drawn straight onto the
    /// surface instead, clipped there.
    bool Fits(PangoLayout* layout, int radius) const;
    /// Bytes of mask pixels kept.
    size_t Bytes() const { return m_bytes; }
    /// Masks kept.
    size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        std::string key;
        Mask mask;
        size_t bytes;
    };
    /// Draws the mask; false (nothing made) when cairo fails.
    static bool Draw(PangoLayout* layout, int radius, Mask& out);
    void Drop(std::list<Entry>::iterator it);

    size_t m_budget;
    size_t m_bytes = 0;
    /// Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;
    /// The last mask too large to keep, released at the next call.
    Mask m_oversize{nullptr, 0, 0};
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
