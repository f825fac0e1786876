#include "HaloMaskCache.h"

#include <cstdint>
#include <iterator>

#include "HaloStamps.h"

namespace ZQ_Common {
namespace Draw2DInternal {

HaloMaskCache::HaloMaskCache(size_t budget) : m_budget(budget) {}

HaloMaskCache::~HaloMaskCache() {
    while (!m_entries.empty()) Drop(m_entries.begin());
    if (m_oversize.surface) cairo_surface_destroy(m_oversize.surface);
}

void HaloMaskCache::Drop(std::list<Entry>::iterator it) {
    m_index.erase(std::string_view(it->key));
    m_bytes -= it->bytes;
    cairo_surface_destroy(it->mask.surface);
    m_entries.erase(it);
}

bool HaloMaskCache::Fits(PangoLayout* layout, int radius) const {
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    const int64_t grow = static_cast<int64_t>(radius) + 1;
    const int64_t w = static_cast<int64_t>(ink.width) + 2 * grow, h = static_cast<int64_t>(ink.height) + 2 * grow;
    // A8 rows are padded to four bytes.
    return w > 0 && h > 0 && ((w + 3) & ~int64_t{3}) * h <= static_cast<int64_t>(m_budget);
}

bool HaloMaskCache::Draw(PangoLayout* layout, int radius, Mask& out) {
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // The ink grown by the halo, and a pixel more for antialiasing.
    const int grow = radius + 1;
    const int w = ink.width + 2 * grow, h = ink.height + 2 * grow;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_t* cr = cairo_create(s);
    const int ox = grow - ink.x, oy = grow - ink.y;
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (radius > kMaxStampedHalo) {
        cairo_move_to(cr, ox, oy);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, 2.0 * radius);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_tolerance(cr, kStrokeTolerance);
        cairo_stroke(cr);
    } else {
        HaloStamps::ForEach(radius, [&](int dx, int dy) {
            cairo_move_to(cr, ox + dx, oy + dy);
            pango_cairo_show_layout(cr, layout);
        });
    }
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    if (!ok || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    out = Mask{s, ox, oy};
    return true;
}

const HaloMaskCache::Mask* HaloMaskCache::Get(const std::string& key, PangoLayout* layout, int radius) {
    if (m_oversize.surface) {
        cairo_surface_destroy(m_oversize.surface);
        m_oversize.surface = nullptr;
    }
    auto found = m_index.find(std::string_view(key));
    if (found != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return &found->second->mask;
    }
    Mask mask{nullptr, 0, 0};
    if (!Draw(layout, radius, mask)) return nullptr;
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(mask.surface)) *
                         static_cast<size_t>(cairo_image_surface_get_height(mask.surface));
    if (bytes > m_budget) {
        m_oversize = mask;
        return &m_oversize;
    }
    while (!m_entries.empty() && m_bytes + bytes > m_budget) Drop(std::prev(m_entries.end()));
    try {
        m_entries.push_front(Entry{key, mask, bytes});
    } catch (...) {
        cairo_surface_destroy(mask.surface);
        throw;
    }
    try {
        m_index.emplace(std::string_view(m_entries.front().key), m_entries.begin());
    } catch (...) {
        cairo_surface_destroy(mask.surface);
        m_entries.pop_front();
        throw;
    }
    m_bytes += bytes;
    return &m_entries.front().mask;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
