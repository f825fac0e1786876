#include "SymbolLayerElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "LabelFit.h"
#include "PathMeasure.h"
#include "TextLines.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleFont.h"

namespace zqmap {

using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using ZQ_Common::CZQRectDouble;
using zqstyle::StyleColour;
using zqstyle::StyleContext;
using zqstyle::StyleProperty;
using zqstyle::StyleValue;

namespace {

const double kMaxTurn = 0.45;       // radians between two segments under a label
const double kMaxTotalTurn = 0.75;  // radians over the whole label
const char* const kDefaultFamily = "DejaVu Sans";

CZQRectDouble BoundsOf(const std::vector<CZQPointDouble>& path) {
    CZQRectDouble b(path.front().x, path.front().y, path.front().x, path.front().y);
    for (const CZQPointDouble& p : path) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

/// Square boxes of the label's height every half height along [s0, s1].
std::vector<LabelPlacer::Box> BoxesAlong(const PathMeasure& m, double s0, double s1, double height) {
    std::vector<LabelPlacer::Box> boxes;
    const double half = height / 2;
    const double step = std::max(2.0, half);
    for (double s = s0;; s += step) {
        if (s > s1) s = s1;
        double x, y;
        m.PointAt(s, x, y);
        boxes.push_back({x - half, y - half, x + half, y + half});
        if (s >= s1) break;
    }
    return boxes;
}

std::vector<LabelPlacer::Box> Shifted(const std::vector<LabelPlacer::Box>& boxes, double x, double y) {
    std::vector<LabelPlacer::Box> out = boxes;
    for (LabelPlacer::Box& b : out) {
        b.x0 += x;
        b.x1 += x;
        b.y0 += y;
        b.y1 += y;
    }
    return out;
}

/// Where a point feature's symbol stands: the point; a polygon's is the
/// middle of its first ring's box; a line's its middle vertex.
CZQPointDouble Anchor(const TileFeature& f) {
    const TileFeature::Path& p = f.parts.front();
    if (f.type == TileFeature::Line) return p[p.size() / 2];
    if (f.type == TileFeature::Polygon) {
        const CZQRectDouble b = BoundsOf(p);
        return CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
    }
    return p.front();
}

bool InTile(const CZQRectDouble& b, const CZQPointDouble& p) {
    return p.x >= b.minX && p.x < b.maxX && p.y > b.minY && p.y <= b.maxY;
}

/// Upper or lower case for ASCII and the Latin-1 letters (the C library's
/// towupper knows only ASCII in the "C" locale a library must not change).
std::wstring Transform(std::wstring text, zqstyle::StyleTextTransform how) {
    const bool up = how == zqstyle::StyleTextTransform::Uppercase;
    if (!up && how != zqstyle::StyleTextTransform::Lowercase) return text;
    for (wchar_t& ch : text) {
        if (up && ((ch >= L'a' && ch <= L'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)))
            ch = static_cast<wchar_t>(ch - 0x20);
        else if (!up && ((ch >= L'A' && ch <= L'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)))
            ch = static_cast<wchar_t>(ch + 0x20);
    }
    return text;
}

}  // namespace

void SymbolLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    StyleLayerElement::Bind(scene, layer);
    m_candidates.clear();
    m_merged.clear();
    m_tileCandidates.clear();
    m_points.clear();
    m_lines.clear();
    m_byRef.assign(m_refs.size(), {});
    m_filterMemo.clear();
    if (m_looks.Bytes() > IconLook::kMaxBytes / 2) m_looks.Clear();
    // Layout that does not read the zoom, read once: at the tiles' own zoom.
    const int tileZoom = scene.FrameTiles().empty() ? 15 : scene.FrameTiles().front()->id.z;
    const StyleContext any = scene.ContextAt(MapScene::StyleZoom(tileZoom));
    m_line = layer.Enum<StyleProperty::SymbolPlacement>(any) != zqstyle::StyleSymbolPlacement::Point;
    const bool hasText = layer.Set(StyleProperty::TextField), hasIcon = layer.Set(StyleProperty::IconImage);
    m_iconsAlong = m_line && hasIcon && !hasText;
    m_upright = m_line && hasText &&
                (hasIcon || layer.Enum<StyleProperty::TextRotationAlignment>(any) == zqstyle::StyleAlignment::Viewport);
    TileStyleFeature& adapter = scene.Adapter();
    std::vector<size_t> refOf;
    for (size_t r = 0; r < m_refs.size(); ++r) {
        uint32_t order = 0;
        for (const TileFeature* f : m_features[r]) {
            ++order;
            if (m_line && f->type == TileFeature::Point) continue;
            Candidate c{f, &m_refs[r].tile->bounds, Anchor(*f), "", "", 0, r, order, &f->parts, f->bounds};
            // Tiles repeat their neighbours' points in their buffers: each
            // point symbol is taken from the tile it lies in.
            if (!m_line && !InTile(m_refs[r].tile->bounds, c.at)) continue;
            adapter.Bind(f);
            if (hasText) c.text = layer.Text(StyleProperty::TextField, any, &adapter);
            if (hasIcon) c.icon = layer.Text(StyleProperty::IconImage, any, &adapter);
            if (c.text.empty() && c.icon.empty()) continue;
            if (layer.Set(StyleProperty::SymbolSortKey))
                c.sortKey = layer.Number(StyleProperty::SymbolSortKey, any, &adapter);
            m_candidates.push_back(c);
            refOf.push_back(r);
        }
    }
    std::set<std::string> reported;
    for (const Candidate& c : m_candidates)
        if (!c.icon.empty() && !scene.Sprites().Icon(c.icon) && reported.insert(c.icon).second)
            scene.Warn("layer '" + layer.id + "' icon-image: '" + c.icon + "' is not in the sprite; drawn without it");
    if (m_iconsAlong) {
        for (size_t k = 0; k < m_candidates.size(); ++k) m_byRef[refOf[k]].push_back(&m_candidates[k]);
        m_filterMemo.assign(m_candidates.size(), FilterMemo{std::nan(""), false});
        return;
    }
    // Collision order: symbol-sort-key, then the features' order in their
    // tiles, the tiles taken by their numbers, whoever loaded them when.
    const bool line = m_line;
    const std::vector<LayerRef>& refs = m_refs;
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [&refs](const Candidate& a, const Candidate& b) {
        if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
        const TileId &ta = refs[a.ref].tile->id, &tb = refs[b.ref].tile->id;
        if (!(ta == tb)) return ta < tb;
        return a.order < b.order;
    });
    if (line) MergeLines();
    m_tileCandidates.assign(m_refs.size(), {});
    for (size_t k = 0; k < m_candidates.size(); ++k) {
        const Candidate& c = m_candidates[k];
        const CZQRectDouble b = line ? c.bounds : CZQRectDouble(c.at.x, c.at.y, c.at.x, c.at.y);
        TileCandidates& t = m_tileCandidates[c.ref];
        if (t.ids.empty()) t.box = b;
        t.box.minX = std::min(t.box.minX, b.minX);
        t.box.minY = std::min(t.box.minY, b.minY);
        t.box.maxX = std::max(t.box.maxX, b.maxX);
        t.box.maxY = std::max(t.box.maxY, b.maxY);
        t.ids.push_back(static_cast<uint32_t>(k));
    }
}

void SymbolLayerElement::MergeLines() {
    // Candidates of one tile and text, in collision order: the first keeps
    // the joined lines. Points are compared exactly, as the tile's pieces
    // share their vertices.
    std::map<std::pair<size_t, std::string>, std::vector<size_t>> groups;
    for (size_t k = 0; k < m_candidates.size(); ++k) {
        const Candidate& c = m_candidates[k];
        if (c.feature->type == TileFeature::Line && !c.text.empty()) groups[{c.ref, c.text}].push_back(k);
    }
    std::vector<bool> dropped(m_candidates.size(), false);
    using Key = std::pair<double, double>;
    for (const auto& g : groups) {
        if (g.second.size() < 2) continue;
        std::vector<TileFeature::Path> lines;
        std::vector<size_t> owner;
        for (size_t k : g.second)
            for (const TileFeature::Path& part : *m_candidates[k].parts)
                if (part.size() >= 2) {
                    lines.push_back(part);
                    owner.push_back(k);
                }
        // Both ends of every piece: a street's ways may run either way.
        std::multimap<Key, size_t> ends;
        for (size_t i = 0; i < lines.size(); ++i) {
            ends.insert({Key(lines[i].front().x, lines[i].front().y), 2 * i});
            ends.insert({Key(lines[i].back().x, lines[i].back().y), 2 * i + 1});
        }
        std::vector<bool> used(lines.size(), false);
        std::vector<TileFeature::Path> joined;
        std::vector<size_t> joinedOwner;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (used[i]) continue;
            used[i] = true;
            TileFeature::Path path = lines[i];
            // Grown at its end, then turned round and grown at the other.
            for (int side = 0; side < 2; ++side) {
                for (;;) {
                    auto range = ends.equal_range(Key(path.back().x, path.back().y));
                    auto next = range.first;
                    while (next != range.second && used[next->second / 2]) ++next;
                    if (next == range.second) break;
                    used[next->second / 2] = true;
                    const TileFeature::Path& more = lines[next->second / 2];
                    if (next->second % 2 == 0)
                        path.insert(path.end(), more.begin() + 1, more.end());
                    else
                        path.insert(path.end(), more.rbegin() + 1, more.rend());
                }
                std::reverse(path.begin(), path.end());
            }
            joined.push_back(std::move(path));
            joinedOwner.push_back(owner[i]);
        }
        if (joined.size() == lines.size()) continue;
        // Each joined line goes to the first candidate among its pieces;
        // a candidate left with none is dropped.
        std::map<size_t, std::vector<TileFeature::Path>> byOwner;
        for (size_t i = 0; i < joined.size(); ++i) byOwner[joinedOwner[i]].push_back(std::move(joined[i]));
        for (size_t k : g.second) {
            auto it = byOwner.find(k);
            if (it == byOwner.end()) {
                dropped[k] = true;
                continue;
            }
            m_merged.push_back(std::move(it->second));
            Candidate& c = m_candidates[k];
            c.parts = &m_merged.back();
            c.bounds = BoundsOf(c.parts->front());
            for (const TileFeature::Path& part : *c.parts) {
                const CZQRectDouble b = BoundsOf(part);
                c.bounds.minX = std::min(c.bounds.minX, b.minX);
                c.bounds.minY = std::min(c.bounds.minY, b.minY);
                c.bounds.maxX = std::max(c.bounds.maxX, b.maxX);
                c.bounds.maxY = std::max(c.bounds.maxY, b.maxY);
            }
        }
    }
    size_t kept = 0;
    for (size_t k = 0; k < m_candidates.size(); ++k)
        if (!dropped[k]) m_candidates[kept++] = m_candidates[k];
    m_candidates.resize(kept);
}

bool SymbolLayerElement::InArea(const Candidate& c, const LabelPlacer& placer) const {
    return m_line ? placer.MeetsArea(c.bounds) : placer.InArea(c.at);
}

CPixelBuffer* SymbolLayerElement::PlainIcon(const Candidate& c, const StyleContext& ctx, double* size) {
    if (c.icon.empty()) return nullptr;
    double s = 1;
    if (m_style->Get(StyleProperty::IconSize).FeatureDependent()) {
        m_scene->Adapter().Bind(c.feature);
        s = m_style->Number(StyleProperty::IconSize, ctx, &m_scene->Adapter());
    } else {
        s = m_style->Number(StyleProperty::IconSize, ctx);
    }
    if (size) *size = s;
    if (!(s > 0)) return nullptr;
    return m_scene->Sprites().Icon(c.icon, s);
}

IconLook::Result SymbolLayerElement::IconFor(const Candidate& c, const StyleContext& ctx, const PlacedPoint* p,
                                             double shiftX, double shiftY) {
    double size = 1;
    CPixelBuffer* icon = PlainIcon(c, ctx, &size);
    if (!icon) return IconLook::Result();
    TileStyleFeature& a = m_scene->Adapter();
    a.Bind(c.feature);
    IconLook::Style look;
    look.sdf = m_scene->Sprites().Sdf(c.icon);
    look.scale = size / std::max(1, m_scene->Sprites().Ratio());
    look.opacity = m_style->Number(StyleProperty::IconOpacity, ctx, &a);
    if (!(look.opacity > 0)) return IconLook::Result();
    if (look.sdf) {
        look.colour = m_style->Colour(StyleProperty::IconColor, ctx, &a);
        look.halo = m_style->Colour(StyleProperty::IconHaloColor, ctx, &a);
        look.haloWidth = m_style->Number(StyleProperty::IconHaloWidth, ctx, &a);
        look.haloBlur = m_style->Number(StyleProperty::IconHaloBlur, ctx, &a);
    }
    look.rotate = m_style->Number(StyleProperty::IconRotate, ctx, &a);
    look.shiftX = shiftX;
    look.shiftY = shiftY;
    // icon-offset is in pixels of the icon at size 1.
    const StyleValue off = m_style->Value(StyleProperty::IconOffset, ctx, &a);
    if (off.kind == StyleValue::Array && off.count == 2 && off.items[0].kind == StyleValue::Number &&
        off.items[1].kind == StyleValue::Number) {
        look.offsetX = off.items[0].number * size;
        look.offsetY = off.items[1].number * size;
    }
    using zqstyle::StyleIconTextFit;
    const StyleIconTextFit fit = m_style->Enum<StyleProperty::IconTextFit>(ctx, &a);
    if (p && !p->text.empty() && fit != StyleIconTextFit::Unfitted) {
        // The text's block grown by icon-text-fit-padding (top, right,
        // bottom, left); the axis not fitted keeps the icon's own size,
        // centred on the text.
        double pad[4] = {0, 0, 0, 0};
        const StyleValue v = m_style->Value(StyleProperty::IconTextFitPadding, ctx, &a);
        if (v.kind == StyleValue::Array && v.count == 4)
            for (size_t k = 0; k < 4; ++k)
                if (v.items[k].kind == StyleValue::Number)
                    pad[k] = std::max(-256.0, std::min(256.0, v.items[k].number));
        const bool across = fit != StyleIconTextFit::Height, down = fit != StyleIconTextFit::Width;
        const double l = p->rx0 - pad[3], r = p->rx1 + pad[1], t = p->ry0 - pad[0], b = p->ry1 + pad[2];
        if (across) {
            look.width = std::max(1, std::min(4096, ZQ_Common::ZQTrunc(r - l + 0.5)));
            look.offsetX = (l + r) / 2;
        } else {
            look.offsetX = (p->rx0 + p->rx1) / 2.0;
        }
        if (down) {
            look.height = std::max(1, std::min(4096, ZQ_Common::ZQTrunc(b - t + 0.5)));
            look.offsetY = (t + b) / 2;
        } else {
            look.offsetY = (p->ry0 + p->ry1) / 2.0;
        }
    }
    return m_looks.Get(c.icon, icon, look);
}

bool SymbolLayerElement::MakeText(const Candidate& c, const StyleContext& ctx, ZQ_Common::CZQFont& font,
                                  std::wstring& text, int& width, int& height, std::vector<TextLine>* lines) {
    if (c.text.empty()) return false;
    TileStyleFeature& a = m_scene->Adapter();
    a.Bind(c.feature);
    const double size = m_style->Number(StyleProperty::TextSize, ctx, &a);
    if (!(size >= 1)) return false;
    std::vector<std::string> names;
    const StyleValue fonts = m_style->Value(StyleProperty::TextFont, ctx, &a);
    if (fonts.kind == StyleValue::Array)
        for (size_t k = 0; k < fonts.count; ++k)
            if (fonts.items[k].kind == StyleValue::String) names.push_back(fonts.items[k].Text());
    font = zqstyle::StyleFont::FromNames(names, kDefaultFamily);
    font.PixelSize(std::min(2048, ZQ_Common::ZQTrunc(size + 0.5)));
    // text-letter-spacing is in ems of the text size, as text-max-width is.
    font.LetterSpacing(m_style->Number(StyleProperty::TextLetterSpacing, ctx, &a) * size);
    const double opacity = m_style->Number(StyleProperty::TextOpacity, ctx, &a);
    if (!(opacity > 0)) return false;
    font.Colour(m_style->Colour(StyleProperty::TextColor, ctx, &a).ToZQ(opacity));
    const StyleColour halo = m_style->Colour(StyleProperty::TextHaloColor, ctx, &a);
    const double haloWidth = m_style->Number(StyleProperty::TextHaloWidth, ctx, &a);
    const int halo_px = halo.a > 0 && haloWidth > 0 ? std::min(64, ZQ_Common::ZQTrunc(haloWidth + 0.5)) : 0;
    font.HaloWidth(halo_px);
    font.HaloColour(halo.ToZQ(opacity));
    text =
        Transform(ZQ_Common::CZQCommonFun::StrToWstr(c.text, 0), m_style->Enum<StyleProperty::TextTransform>(ctx, &a));
    if (lines) lines->clear();
    if (!m_line) {
        // text-max-width, in ems: lines of similar length (TextLines).
        const double limit = m_style->Number(StyleProperty::TextMaxWidth, ctx, &a) * size;
        const std::vector<std::wstring> broken = TextLines::Break(
            text, limit, [&](const std::wstring& piece) { return double(m_scene->TextAdvance(font, piece)); });
        if (broken.size() > 1) {
            // Each line measured and drawn on its own, text-line-height ems apart.
            const double lineHeight = m_style->Number(StyleProperty::TextLineHeight, ctx, &a);
            const int pitch = std::max(1, std::min(4096, ZQ_Common::ZQTrunc(lineHeight * size + 0.5)));
            std::vector<TextLine> laid;
            int lw = 0, lh = 0;
            width = height = 0;
            text.clear();
            for (size_t k = 0; k < broken.size(); ++k) {
                text += (k ? L"\n" : L"") + broken[k];
                if (!m_scene->MeasureText(font, broken[k], lw, lh)) lw = 0;
                if (lw > 0) laid.push_back({broken[k], 0, static_cast<int>(k) * pitch, lw, lh});
                width = std::max(width, lw);
                height = std::max(height, static_cast<int>(k) * pitch + lh);
            }
            if (lines) *lines = std::move(laid);
            return width > 0;
        }
    }
    return m_scene->MeasureText(font, text, width, height) && width > 0;
}

void SymbolLayerElement::PlaceLabels(LabelPlacer& placer, double zoom) {
    m_points.clear();
    m_lines.clear();
    if (!m_style || m_iconsAlong) return;
    const StyleContext ctx = m_scene->ContextAt(MapScene::StyleZoom(zoom));
    if (!m_style->VisibleAt(ctx.zoom)) return;
    // The candidates of the tiles that meet the area, back in placement order.
    m_near.clear();
    size_t tiles = 0;
    for (const TileCandidates& t : m_tileCandidates) {
        if (t.ids.empty() || !placer.MeetsArea(t.box)) continue;
        m_near.insert(m_near.end(), t.ids.begin(), t.ids.end());
        ++tiles;
    }
    if (tiles > 1) std::sort(m_near.begin(), m_near.end());
    for (const uint32_t k : m_near) {
        const Candidate& c = m_candidates[k];
        if (!InArea(c, placer) || !Passes(*c.feature, ctx)) continue;
        if (m_line)
            PlaceAlong(placer, c, ctx, zoom);
        else
            PlacePoint(placer, c, ctx, c.at);
    }
}

LabelPlacer::Box SymbolLayerElement::LayOutText(const StyleContext& ctx, int w, int h, PlacedPoint& p) {
    TileStyleFeature& a = m_scene->Adapter();
    a.Bind(p.candidate->feature);
    using zqstyle::StyleAnchor;
    const StyleAnchor anchor = m_style->Enum<StyleProperty::TextAnchor>(ctx, &a);
    const double size = p.font.PixelSize();
    double ox = 0, oy = 0;
    const StyleValue off = m_style->Value(StyleProperty::TextOffset, ctx, &a);
    if (off.kind == StyleValue::Array && off.count == 2 && off.items[0].kind == StyleValue::Number &&
        off.items[1].kind == StyleValue::Number) {
        // Within a screen or two of the anchor, so pixel sums stay in range.
        ox = std::max(-8192.0, std::min(8192.0, off.items[0].number * size));
        oy = std::max(-8192.0, std::min(8192.0, off.items[1].number * size));
    }
    const bool left =
        anchor == StyleAnchor::Left || anchor == StyleAnchor::TopLeft || anchor == StyleAnchor::BottomLeft;
    const bool right =
        anchor == StyleAnchor::Right || anchor == StyleAnchor::TopRight || anchor == StyleAnchor::BottomRight;
    const bool top = anchor == StyleAnchor::Top || anchor == StyleAnchor::TopLeft || anchor == StyleAnchor::TopRight;
    const bool bottom =
        anchor == StyleAnchor::Bottom || anchor == StyleAnchor::BottomLeft || anchor == StyleAnchor::BottomRight;
    // The text's top left corner relative to the anchor.
    const double x0 = left ? ox : right ? ox - w : ox - w / 2.0;
    const double y0 = top ? oy : bottom ? oy - h : oy - h / 2.0;
    p.rx0 = left ? ZQ_Common::ZQTrunc(ox) : right ? ZQ_Common::ZQTrunc(ox) - w : ZQ_Common::ZQTrunc(ox) - w / 2;
    p.ry0 = top ? ZQ_Common::ZQTrunc(oy) : bottom ? ZQ_Common::ZQTrunc(oy) - h : ZQ_Common::ZQTrunc(oy) - h / 2;
    p.rx1 = p.rx0 + w + 1;
    p.ry1 = p.ry0 + h + 1;
    p.align = top      ? (left    ? ALIGN_LEFT_TOP
                          : right ? ALIGN_RIGHT_TOP
                                  : ALIGN_CENTER_TOP)
              : bottom ? (left    ? ALIGN_LEFT_BOTTOM
                          : right ? ALIGN_RIGHT_BOTTOM
                                  : ALIGN_CENTER_BOTTOM)
                       : (left    ? ALIGN_LEFT_MIDDLE
                          : right ? ALIGN_RIGHT_MIDDLE
                                  : ALIGN_CENTER_MIDDLE);
    // text-justify: each line against the block's left, middle or right;
    // auto follows the anchor.
    using zqstyle::StyleTextJustify;
    StyleTextJustify justify = m_style->Enum<StyleProperty::TextJustify>(ctx, &a);
    if (justify == StyleTextJustify::Auto)
        justify = left ? StyleTextJustify::Left : right ? StyleTextJustify::Right : StyleTextJustify::Center;
    for (TextLine& line : p.lines)
        line.x = justify == StyleTextJustify::Left    ? 0
                 : justify == StyleTextJustify::Right ? w - line.width
                                                      : (w - line.width) / 2;
    const double pad = m_style->Number(StyleProperty::TextPadding, ctx, &a);
    return {x0 - pad, y0 - (pad - 1), x0 + w + pad, y0 + h + (pad - 1)};
}

bool SymbolLayerElement::PlacePoint(LabelPlacer& placer, const Candidate& c, const StyleContext& ctx,
                                    const CZQPointDouble& at) {
    PlacedPoint p{&c, nullptr, 0, 0, 0, 0, ZQ_Common::CZQFont(), L"", {}, 0, 0, 0, 0, ALIGN_CENTER_MIDDLE, {}, at};
    int w = 0, h = 0;
    const bool text = MakeText(c, ctx, p.font, p.text, w, h, &p.lines);
    if (!text) p.text.clear();
    std::vector<LabelPlacer::Box> iconBoxes, textBoxes;
    if (text) textBoxes.push_back(LayOutText(ctx, w, h, p));
    const IconLook::Result icon = IconFor(c, ctx, &p);
    p.icon = icon.image;
    if (!p.icon && !text) return false;
    TileStyleFeature& a = m_scene->Adapter();
    a.Bind(c.feature);
    if (p.icon) {
        p.ix0 = icon.x0;
        p.iy0 = icon.y0;
        p.ix1 = icon.x1;
        p.iy1 = icon.y1;
        iconBoxes.push_back({double(icon.x0 - 2), double(icon.y0 - 2), double(icon.x1 + 2), double(icon.y1 + 2)});
    }
    double x, y;
    placer.ToWorld(at, x, y);
    const bool iconOverlap = m_style->Boolean(StyleProperty::IconAllowOverlap, ctx, &a);
    const bool textOverlap = m_style->Boolean(StyleProperty::TextAllowOverlap, ctx, &a);
    const bool iconIgnore = m_style->Boolean(StyleProperty::IconIgnorePlacement, ctx, &a);
    const bool textIgnore = m_style->Boolean(StyleProperty::TextIgnorePlacement, ctx, &a);
    const std::vector<LabelPlacer::Box> ib = Shifted(iconBoxes, x, y), tb = Shifted(textBoxes, x, y);
    const bool iconFree = iconOverlap || placer.Free(ib);
    const bool textFree = textOverlap || placer.Free(tb);
    bool withIcon = p.icon != nullptr, withText = text;
    if (!(iconFree && textFree)) {
        const bool textOptional = m_style->Boolean(StyleProperty::TextOptional, ctx, &a);
        const bool iconOptional = m_style->Boolean(StyleProperty::IconOptional, ctx, &a);
        if (withIcon && iconFree && (!withText || textOptional))
            withText = false;
        else if (withText && textFree && (!withIcon || iconOptional))
            withIcon = false;
        else
            return false;
    }
    for (const LabelPlacer::Box& b : ib)
        if (withIcon && !iconIgnore) placer.Occupy(b);
    for (const LabelPlacer::Box& b : tb)
        if (withText && !textIgnore) placer.Occupy(b);
    if (!withIcon) p.icon = nullptr;
    if (!withText) p.text.clear();
    if (withIcon) p.boxes.insert(p.boxes.end(), iconBoxes.begin(), iconBoxes.end());
    if (withText) p.boxes.insert(p.boxes.end(), textBoxes.begin(), textBoxes.end());
    m_points.push_back(std::move(p));
    return true;
}

void SymbolLayerElement::PlaceAlong(LabelPlacer& placer, const Candidate& c, const StyleContext& ctx, double zoom) {
    PlacedLine base{&c, ZQ_Common::CZQFont(), L"", 0, 0, 0, 0, {}, CZQRectDouble()};
    int w = 0, h = 0;
    const bool hasText = MakeText(c, ctx, base.font, base.text, w, h);
    if (hasText) base.advance = m_scene->TextAdvance(base.font, base.text);
    base.height = h;
    if (!m_upright && (!hasText || base.advance <= 0)) return;
    // Upright symbols take the room of their text along the line, or of
    // their icon when it is not fitted to the text.
    double length = hasText ? base.advance : 0;
    if (m_upright && m_style->Enum<StyleProperty::IconTextFit>(ctx) == zqstyle::StyleIconTextFit::Unfitted) {
        const IconLook::Result icon = IconFor(c, ctx);
        if (icon.image) length = std::max<double>(length, icon.x1 - icon.x0 + 1);
    }
    m_scene->Adapter().Bind(c.feature);
    // symbol-spacing is in pixels of the feature's own tile (512 pixels
    // across at the zoom after its own): the anchors stay on the same
    // points of the line however far the view zooms in.
    const double tileScale = std::pow(2.0, zoom - (m_refs[c.ref].tile->id.z + 1));
    const double textSize = hasText ? base.font.PixelSize() : 0;
    const double need = length + 2.0 * kPad;
    double spacing = m_style->Number(StyleProperty::SymbolSpacing, ctx, &m_scene->Adapter()) * tileScale;
    // A label long beside its spacing keeps a quarter of the spacing free
    // between its neighbours.
    if (!(spacing > 1)) spacing = 1;
    if (spacing - need < spacing / 4) spacing = need + spacing / 4;
    const bool overlap = m_style->Boolean(StyleProperty::TextAllowOverlap, ctx, &m_scene->Adapter());
    const bool ignore = m_style->Boolean(StyleProperty::TextIgnorePlacement, ctx, &m_scene->Adapter());
    for (size_t part = 0; part < c.parts->size(); ++part) {
        const TileFeature::Path& geo = (*c.parts)[part];
        if (geo.size() < 2) continue;
        std::vector<double> xs(geo.size()), ys(geo.size());
        for (size_t i = 0; i < geo.size(); ++i) placer.ToWorld(geo[i], xs[i], ys[i]);
        const PathMeasure m(std::move(xs), std::move(ys));
        if (m.Length() < need) continue;
        // The first anchor half the label and two ems from the line's start,
        // clear of the junction there. A line that comes from the next tile
        // starts in this tile's buffer, so its anchors run on into the tile.
        const double first = std::fmod(need / 2 + 2 * textSize, spacing);
        std::vector<double> anchors;
        for (double s = first; s <= m.Length() && anchors.size() < 4096; s += spacing) anchors.push_back(s);
        bool placed = false;
        const size_t count = anchors.size();
        for (size_t k = 0; k <= count; ++k) {
            // No anchor fits on a line of its own: its middle, once.
            if (k == count) {
                if (placed) break;
                anchors.push_back(m.Length() / 2);
            }
            const double mid = anchors[k];
            const double s0 = mid - need / 2, s1 = mid + need / 2;
            if (s0 < 0 || s1 > m.Length()) continue;
            // Each anchor belongs to the tile it lies in: the neighbours'
            // copies of the line place the others.
            size_t seg;
            double t;
            m.Locate(mid, seg, t);
            const size_t next = std::min(seg + 1, geo.size() - 1);
            const CZQPointDouble at(geo[seg].x + (geo[next].x - geo[seg].x) * t,
                                    geo[seg].y + (geo[next].y - geo[seg].y) * t);
            if (!InTile(*c.tile, at) || !placer.InArea(at)) continue;
            if (m_upright) {
                placed = PlacePoint(placer, c, ctx, at) || placed;
                continue;
            }
            double largest, total;
            m.Turning(s0, s1, largest, total);
            if (largest > kMaxTurn || total > kMaxTotalTurn) continue;
            double x0, y0, x1, y1;
            m.PointAt(s0, x0, y0);
            m.PointAt(s1, x1, y1);
            std::vector<CZQPointDouble> stretch = m.SubPath(geo, s0, s1, x1 < x0);
            // A polygon's ring runs along its tile's edge where the tile cut
            // it: no label there, only along the ring's own stretches.
            if (c.feature->type == TileFeature::Polygon) {
                bool inside = true;
                for (const CZQPointDouble& q : stretch) inside = inside && InTile(*c.tile, q);
                if (!inside) continue;
            }
            const std::vector<LabelPlacer::Box> boxes = BoxesAlong(m, s0, s1, base.height);
            if (!overlap && !placer.Free(boxes)) continue;
            if (!ignore)
                for (const LabelPlacer::Box& b : boxes) placer.Occupy(b);
            placed = true;
            PlacedLine p = base;
            p.part = part;
            p.middle = mid;
            p.path = std::move(stretch);
            p.bounds = BoundsOf(p.path);
            m_lines.push_back(std::move(p));
        }
    }
}

void SymbolLayerElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!m_scene) return;
    const StyleContext c = m_scene->Context();
    if (!DrawnInFrame(c)) return;
    if (m_iconsAlong) {
        RenderIconsAlong(render, c);
        return;
    }
    if (m_line) RenderLines(render);
    RenderPoints(render);
}

void SymbolLayerElement::RenderPoints(ZQ_Common::CZQMapRender* render) {
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const int width = static_cast<int>(view->Width()), height = static_cast<int>(view->Height());
    // In perspective the picture's own rows (the renderer's offset moves
    // them on the screen): the screen shows rows −lift … height − 1 − lift.
    const int lift = w.Mode3D() ? static_cast<int>(render->Offset().y) : 0;
    const bool sizeByZoom = m_style->Get(StyleProperty::TextSize).ZoomDependent();
    // icon-translate and text-translate move what is drawn, top-down, not
    // what collides.
    double ix = 0, iy = 0, tx = 0, ty = 0;
    int reach = 0;
    const StyleContext frame = m_scene->Context();
    const bool iconMoved = !w.Mode3D() && Translation(StyleProperty::IconTranslate,
                                                      m_style->Enum<StyleProperty::IconTranslateAnchor>(frame) ==
                                                          zqstyle::StyleTranslateAnchor::Viewport,
                                                      frame, ix, iy, reach);
    const bool textMoved = !w.Mode3D() && Translation(StyleProperty::TextTranslate,
                                                      m_style->Enum<StyleProperty::TextTranslateAnchor>(frame) ==
                                                          zqstyle::StyleTranslateAnchor::Viewport,
                                                      frame, tx, ty, reach);
    for (const PlacedPoint& placed : m_points) {
        const PlacedPoint* s = &placed;
        PlacedPoint local;
        tagPOINT p = view->GpToVp(textMoved ? CZQPointDouble(s->at.x + tx, s->at.y + ty) : s->at);
        if (w.Mode3D()) {
            // The perspective renderer draws an image only when its flat
            // point is on the surface.
            if (s->icon && (p.x < 0 || p.x >= width || p.y < 0 || p.y > height - 1)) continue;
            if (p.y > height - 1 || p.y < w.FlatTop()) continue;
            // Small labels drop out with distance: the layer's zoom range at
            // the local zoom of the label's point; and far labels shrink with
            // the ground under them, as names along roads do.
            const double zoom = MapScene::StyleZoom(m_scene->Detail().ZoomAtFlatRow(p.y));
            if (!m_style->VisibleAt(zoom)) continue;
            p = view->View2DTo3D(p);
            if (p.y < LabelFit::kTopCutRow) continue;
            const StyleContext ctx(zoom);
            if (!s->text.empty() && sizeByZoom && ctx.zoom != m_scene->Context().zoom) {
                local = *s;
                int tw = 0, th = 0;
                if (!MakeText(*s->candidate, ctx, local.font, local.text, tw, th, &local.lines)) continue;
                local.boxes.clear();
                if (local.icon) local.boxes.push_back(s->boxes.front());
                local.boxes.push_back(LayOutText(ctx, tw, th, local));
                s = &local;
            }
        }
        // Whole or not at all: what is drawn (the icon, the text and its
        // halo) lies on the screen, in perspective below the top cut row.
        int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        auto include = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
            x0 = std::min(x0, l);
            y0 = std::min(y0, t);
            x1 = std::max(x1, r);
            y1 = std::max(y1, b);
        };
        const CZQPointDouble iconAt = iconMoved ? CZQPointDouble(s->at.x + ix, s->at.y + iy) : s->at;
        const tagPOINT pi = iconMoved || textMoved ? view->GpToVp(iconAt) : p;
        if (s->icon)
            include(int64_t(pi.x) + s->ix0, int64_t(pi.y) + s->iy0, int64_t(pi.x) + s->ix1, int64_t(pi.y) + s->iy1);
        if (!s->text.empty()) {
            const int64_t halo = s->font.HaloWidth();
            include(int64_t(p.x) + s->rx0 - halo, int64_t(p.y) + s->ry0 - halo, int64_t(p.x) + s->rx1 + halo,
                    int64_t(p.y) + s->ry1 + halo);
        }
        if (x0 > x1) continue;
        const CZQRect extent(ZQ_Common::ZQClamp32(x0), ZQ_Common::ZQClamp32(y0), ZQ_Common::ZQClamp32(x1),
                             ZQ_Common::ZQClamp32(y1));
        if (w.Mode3D()) {
            if (!(x0 >= 0 && x1 <= width - 1 && y0 >= LabelFit::kTopCutRow && y1 <= height - 1 - lift)) continue;
        } else if (!m_scene->PathLabelFit().FitsTopDown(render, extent)) {
            continue;
        }
        if (w.Covered(extent) || m_scene->KeptClear(extent)) continue;
        if (w.Mode3D() && !m_scene->ScreenLabels().TryPlace(Shifted(s->boxes, p.x, p.y))) continue;
        if (s->icon && render->SubPixel() && !w.Mode3D()) {
            DrawIconExactly(render, iconAt, *s->icon, m_scene->Sprites().Sdf(s->candidate->icon), *s, frame);
        } else if (s->icon) {
            CZQPointDouble at = iconAt;
            render->DrawImageCenter(at, s->icon, nullptr);
        }
        if (!s->text.empty() && s->lines.empty()) {
            CZQRect rect(p.x + s->rx0, p.y + s->ry0, p.x + s->rx1, p.y + s->ry1);
            ZQ_Common::CZQFont font = s->font;
            render->DrawTextW(rect, s->text, &font, s->align);
        }
        for (const TextLine& line : s->lines) {
            const int x = p.x + s->rx0 + line.x, y = p.y + s->ry0 + line.y;
            CZQRect rect(x, y, x + line.width, y + line.height);
            ZQ_Common::CZQFont font = s->font;
            render->DrawTextW(rect, line.text, &font, ALIGN_LEFT_TOP);
        }
    }
}

void SymbolLayerElement::DrawIconExactly(ZQ_Common::CZQMapRender* render, const CZQPointDouble& at,
                                         const CPixelBuffer& icon, bool resample, const PlacedPoint& placed,
                                         const StyleContext& ctx) {
    // The icon's middle on the point's exact pixel position: a rectangle
    // painted with the icon from its corner. A signed-distance icon's field
    // is read there, as the reference samples those linearly; any other is
    // copied to the whole pixels whose middles take its nearest pixels.
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const tagPOINT exact = view->GpToVpFixed(at);
    const double w = icon.Width(), h = icon.Height();
    double left = exact.x / 64.0 - w / 2, top = exact.y / 64.0 - h / 2;
    const CPixelBuffer* drawn = &icon;
    if (!resample) {
        left = std::ceil(left - 0.5);
        top = std::ceil(top - 0.5);
    } else {
        // A signed-distance icon's field moved by the fraction (in
        // sixteenths) within an image a pixel wider, drawn pixel for pixel:
        // its edges as sharp there as on whole pixels.
        double l = std::floor(left), t = std::floor(top);
        double fx = std::floor((left - l) * 16 + 0.5) / 16, fy = std::floor((top - t) * 16 + 0.5) / 16;
        if (fx >= 1) {
            l += 1;
            fx = 0;
        }
        if (fy >= 1) {
            t += 1;
            fy = 0;
        }
        const IconLook::Result moved =
            fx > 0 || fy > 0 ? IconFor(*placed.candidate, ctx, &placed, fx, fy) : IconLook::Result();
        if (fx == 0 && fy == 0) {
            left = l;
            top = t;
        } else if (moved.image && moved.image->Width() == icon.Width() + 1 &&
                   moved.image->Height() == icon.Height() + 1) {
            drawn = moved.image;
            left = l;
            top = t;
        }
    }
    const double dx0 = left - exact.x / 64.0, dy0 = top - exact.y / 64.0;
    // The view's pixels to degrees is affine top-down: steps of one pixel.
    const CZQPointDouble o = view->VpToGp(CZQPointDouble(0, 0));
    const CZQPointDouble ex = view->VpToGp(CZQPointDouble(1, 0)), ey = view->VpToGp(CZQPointDouble(0, 1));
    const auto corner = [&](double dx, double dy) {
        return CZQPointDouble(at.x + (ex.x - o.x) * dx + (ey.x - o.x) * dy,
                              at.y + (ex.y - o.y) * dx + (ey.y - o.y) * dy);
    };
    const double dw = drawn->Width(), dh = drawn->Height();
    CZQPointDouble quad[4] = {corner(dx0, dy0), corner(dx0 + dw, dy0), corner(dx0 + dw, dy0 + dh),
                              corner(dx0, dy0 + dh)};
    render->PatternPolygon(quad, 4, *drawn, left, top, 0, 1, 1, true);
}

void SymbolLayerElement::RenderLines(ZQ_Common::CZQMapRender* render) {
    const ViewWindow& w = m_scene->Window();
    for (const PlacedLine& p : m_lines) {
        if (!w.Intersects(p.bounds)) continue;
        if (w.Mode3D()) {
            DrawAlong3D(render, p);
            continue;
        }
        if (w.Covered(p.bounds, p.height) || w.PathCovered(p.path, p.height)) continue;
        if (KeptClear(p)) continue;
        if (!m_scene->PathLabelFit().FitsTopDown(render, p.path, p.height / 2 + 1)) continue;
        ZQ_Common::CZQFont font = p.font;
        render->DrawTextAlongLine(&font, p.text, const_cast<CZQPointDouble*>(p.path.data()),
                                  static_cast<unsigned int>(p.path.size()), kSpacing, kSpacing - kPad);
    }
}

bool SymbolLayerElement::KeptClear(const PlacedLine& p) const {
    // Segment by segment, as the text follows them: the box of a whole
    // diagonal stretch would keep far more than the text clear.
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const int64_t half = p.height / 2 + 1;
    if (p.path.empty()) return false;
    tagPOINT a = view->GpToVp(p.path.front());
    for (size_t i = (p.path.size() > 1 ? 1 : 0); i < p.path.size(); ++i) {
        const tagPOINT b = view->GpToVp(p.path[i]);
        const CZQRect box(ZQ_Common::ZQClamp32(std::min<int64_t>(a.x, b.x) - half),
                          ZQ_Common::ZQClamp32(std::min<int64_t>(a.y, b.y) - half),
                          ZQ_Common::ZQClamp32(std::max<int64_t>(a.x, b.x) + half),
                          ZQ_Common::ZQClamp32(std::max<int64_t>(a.y, b.y) + half));
        if (m_scene->KeptClear(box)) return true;
        a = b;
    }
    return false;
}

void SymbolLayerElement::DrawAlong3D(ZQ_Common::CZQMapRender* render, const PlacedLine& p) {
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const TileFeature::Path& geo = (*p.candidate->parts)[p.part];
    const int bottom = static_cast<int>(view->Height()) - 1;
    if (!m_style->VisibleAt(MapScene::StyleZoom(m_scene->Detail().ZoomOf(p.bounds)))) return;
    // The label's size at the local zoom of its stretch: far names shrink
    // with the ground under them (the placement measured them at the
    // frame's zoom).
    ZQ_Common::CZQFont font = p.font;
    std::wstring text = p.text;
    int advance = p.advance, height = p.height;
    const StyleContext local = m_scene->ContextOf(p.bounds);
    if (local.zoom != m_scene->Context().zoom && m_style->Get(StyleProperty::TextSize).ZoomDependent()) {
        int width = 0;
        if (!MakeText(*p.candidate, local, font, text, width, height)) return;
        advance = m_scene->TextAdvance(font, text);
        if (advance <= 0) return;
    }
    // The part on the perspective screen; vertices the renderer would cut
    // (below the flat screen, or far beyond the top) end the usable range.
    std::vector<double> xs(geo.size()), ys(geo.size());
    std::vector<bool> ok(geo.size());
    for (size_t i = 0; i < geo.size(); ++i) {
        const tagPOINT flat = view->GpToVp(geo[i]);
        ok[i] = flat.y <= bottom && flat.y >= w.FlatTop();
        const tagPOINT q = view->View2DTo3D(flat);
        xs[i] = q.x;
        ys[i] = q.y;
        ok[i] = ok[i] && q.y >= 80;
    }
    // The label's middle, found in world pixels, located on screen.
    LabelPlacer world;
    world.Reset(view->ScaleX(), view->ScaleY(), w.Rotation());
    std::vector<double> wx(geo.size()), wy(geo.size());
    for (size_t i = 0; i < geo.size(); ++i) world.ToWorld(geo[i], wx[i], wy[i]);
    const PathMeasure flat(std::move(wx), std::move(wy));
    size_t seg;
    double t;
    flat.Locate(p.middle, seg, t);
    const PathMeasure screen(std::move(xs), std::move(ys));
    const double need = advance + 2.0 * kPad;
    const double mid = screen.ArcAt(seg, t);
    const double s0 = mid - need / 2, s1 = mid + need / 2;
    if (s0 < 0 || s1 > screen.Length()) return;
    size_t first, last;
    screen.Vertices(s0, s1, first, last);
    for (size_t i = first; i <= last; ++i)
        if (!ok[i]) return;
    double largest, total;
    screen.Turning(s0, s1, largest, total);
    if (largest > kMaxTurn || total > kMaxTotalTurn) return;
    // Whole or not at all: inside the screen and below the top cut row.
    const std::vector<LabelPlacer::Box> boxes = BoxesAlong(screen, s0, s1, height);
    if (!LabelFit::FitsPerspective(boxes, static_cast<int>(view->Width()), bottom + 1 - render->Offset().y)) return;
    // The stretch's ends are found on screen; they go back to the ground
    // through the inverse projection, since a point interpolated on the
    // ground would land elsewhere on screen (depth is not linear) and leave
    // the text a path too short for its last letters.
    double x0, y0, x1, y1;
    screen.PointAt(s0, x0, y0);
    screen.PointAt(s1, x1, y1);
    CZQPointDouble g0, g1;
    if (!LabelFit::GroundPoint(view, x0, y0, g0) || !LabelFit::GroundPoint(view, x1, y1, g1)) return;
    if (!m_scene->ScreenLabels().TryPlace(boxes)) return;
    size_t k0, k1;
    double t0, t1;
    screen.Locate(s0, k0, t0);
    screen.Locate(s1, k1, t1);
    std::vector<CZQPointDouble> path{g0};
    for (size_t i = k0 + 1; i <= k1; ++i) path.push_back(geo[i]);
    path.push_back(g1);
    if (x1 < x0) std::reverse(path.begin(), path.end());
    render->DrawTextAlongLine(&font, text, path.data(), static_cast<unsigned int>(path.size()), kSpacing,
                              kSpacing - kPad);
}

bool SymbolLayerElement::PassesAt(const Candidate& c, const StyleContext& ctx) {
    FilterMemo& m = m_filterMemo[static_cast<size_t>(&c - m_candidates.data())];
    if (!(m.zoom == ctx.zoom)) m = FilterMemo{ctx.zoom, Passes(*c.feature, ctx)};
    return m.passes;
}

void SymbolLayerElement::RenderIconsAlong(ZQ_Common::CZQMapRender* render, const StyleContext& c) {
    const ViewWindow& w = m_scene->Window();
    const double spacingValue = m_style->Number(StyleProperty::SymbolSpacing, c);
    const unsigned int spacing =
        static_cast<unsigned int>(std::max(1, std::min(1000000, ZQ_Common::ZQTrunc(spacingValue))));
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (m_byRef[r].empty() || !w.Intersects(m_refs[r].bounds)) continue;
        for (const Candidate* cand : m_byRef[r]) {
            const TileFeature& f = *cand->feature;
            StyleContext fc;
            if (!w.Intersects(f.bounds) || !FeatureContext(f.bounds, c, fc)) continue;
            // After a scroll most features lie wholly under the copied
            // picture: the integer test against the strips, cheaper than the
            // style's filter, goes first there (the icon whose size it needs
            // does not depend on the filter).
            const bool scrolled = w.Scrolled();
            if (!scrolled && !PassesAt(*cand, fc)) continue;
            CPixelBuffer* icon = PlainIcon(*cand, fc);
            if (!icon) continue;
            const int margin = std::max(icon->Width(), icon->Height()) + 1;
            if (scrolled) {
                if (!w.Cull(margin).Meets(f.box) || !PassesAt(*cand, fc) || w.Covered(f.bounds, margin)) continue;
                bool covered = true;
                for (const TileFeature::Path& p : f.parts) covered = covered && w.PathCovered(p, margin);
                if (covered) continue;
            }
            // icon-opacity as the operation's transparency (0 opaque … 255).
            m_scene->Adapter().Bind(&f);
            const double opacity = std::min(1.0, m_style->Number(StyleProperty::IconOpacity, fc, &m_scene->Adapter()));
            if (!(opacity > 0)) continue;
            const unsigned int clear = static_cast<unsigned int>(255 - ZQ_Common::ZQTrunc(opacity * 255 + 0.5));
            if (w.Mode3D()) {
                // Icons keep their size at every depth: beyond the flat
                // screen they would crowd the far distance. No scroll here,
                // so the pattern may start where the near stretch starts.
                const CZQRectDouble& near = w.NearRect();
                if (!(f.bounds.maxX >= near.minX && f.bounds.minX <= near.maxX && f.bounds.maxY >= near.minY &&
                      f.bounds.minY <= near.maxY))
                    continue;
                for (const TileFeature::Path& p : f.parts)
                    NearRuns(p, near, [&](const CZQPointDouble* points, size_t count) {
                        render->DrawImageAlongLine(const_cast<CZQPointDouble*>(points),
                                                   static_cast<unsigned int>(count), icon, spacing, 1, 0, clear, 0,
                                                   spacing / 2);
                    });
                continue;
            }
            for (const TileFeature::Path& p : f.parts)
                render->DrawImageAlongLine(const_cast<CZQPointDouble*>(p.data()), static_cast<unsigned int>(p.size()),
                                           icon, spacing, 1, 0, clear, 0, spacing / 2);
        }
    }
}

}  // namespace zqmap
