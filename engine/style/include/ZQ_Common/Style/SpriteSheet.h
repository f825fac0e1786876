// The icons of a style: a PNG sheet and its JSON index, cut once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// A style's sprite: `name.json` says where each icon lies in `name.png`
/// (`x`, `y`, `width`, `height`, `pixelRatio`); the sheet for high-density
/// screens is `name@2x.png` with `name@2x.json`. An icon is cut from the
/// sheet into a CPixelBuffer of its own when it is first asked for. A host
/// can add icons it draws itself (AddIcon), which a style names like any
/// other.
///
/// Limits: an index is at most kMaxIndexBytes with at most kMaxIcons
/// entries, a sheet at most kMaxSheetPixels (read from the PNG header
/// before the image is decoded); past them the sprite is not loaded. An
/// entry must lie inside its sheet. The icons cut hold at most
/// kMaxIconBytes together (past that Icon answers null), the scaled
/// copies kMaxScaledBytes (past that an icon is drawn unscaled).
class ZQ_STYLE_API SpriteSheet {
public:
    static constexpr long kMaxIndexBytes = 4l << 20;
    static constexpr size_t kMaxIcons = 10000;
    static constexpr uint64_t kMaxSheetPixels = 4096u * 4096u;
    static constexpr uint64_t kMaxIconBytes = 64u << 20;
    static constexpr uint64_t kMaxScaledBytes = 32u << 20;

    /// Loads `base.json` and `base.png` (`base@2x…` for ratio 2). False,
    /// with the reason in `error`, when either is missing or unreadable;
    /// entries that lie outside the sheet are left out with one warning.
    /// Throws only std::bad_alloc.
    bool Load(const std::string& base, int ratio, std::string& error, std::vector<std::string>& warnings);
    /// Where a style's `sprite` value points on this machine: a path is
    /// taken relative to the style's folder; a URL (anything with "://")
    /// is looked for in the style's folder, as its last path segment and
    /// then as `sprite` (the fetch script stores sheets so).
    static std::string Resolve(const std::string& sprite, const std::string& styleDirectory);

    void AddIcon(const std::string& name, const ZQ_Common::CPixelBuffer& image);
    /// The icon, or null when the sheet has none of that name.
    ZQ_Common::CPixelBuffer* Icon(const std::string& name);
    /// The icon scaled by `size` (icon-size), made once per name and size.
    ZQ_Common::CPixelBuffer* Icon(const std::string& name, double size);
    /// True when the index marks the icon `sdf: true`: its alpha holds a
    /// signed distance to its outline (0.75 on the outline), to be drawn in
    /// `icon-color` with an optional halo, not as the pixels stand.
    bool Sdf(const std::string& name) const { return m_sdf.count(name) != 0; }
    size_t Count() const { return m_icons.size() + m_entries.size(); }
    /// The icon's mean colour, its alpha included (false when there is no
    /// such icon): what a pattern of it looks like from afar.
    bool MeanColour(const std::string& name, double& r, double& g, double& b, double& a);
    /// The sheet's pixel ratio: icons of a 2× sheet are drawn at half size.
    int Ratio() const { return m_ratio; }

private:
    /// Where an icon not cut yet lies in the sheet.
    struct Entry {
        int x, y, width, height;
    };

    ZQ_Common::CPixelBuffer m_sheet;
    std::map<std::string, Entry> m_entries;
    std::set<std::string> m_sdf;
    uint64_t m_cutBytes = 0;
    uint64_t m_scaledBytes = 0;
    std::map<std::string, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_icons;
    std::map<std::pair<std::string, int>, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_scaled;
    int m_ratio = 1;
};

}  // namespace zqstyle
