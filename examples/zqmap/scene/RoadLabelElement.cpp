/*
 * Finds stretches of road straight enough for a name, reserves room for them, and writes the names
 * along them. Attach measures and ranks the named lines, PlaceLabels picks the stretches in world
 * pixels, and Render draws them from above or passes them to Draw3D, which measures the stretch
 * again on the perspective screen. Each Placed points into m_candidates, and each candidate into a
 * tile's features, so Attach clears the placed labels along with the candidates and the tiles must
 * stay alive until the next Attach.
 */
#include "RoadLabelElement.h"

#include <algorithm>
#include <cmath>

#include "LabelFit.h"
#include "MapScene.h"
#include "PathMeasure.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using ZQ_Common::CZQRectDouble;

namespace {

// 0.45 radians is about 26 degrees, and the 0.75 below about 43.
const double kMaxTurn = 0.45;       // radians between two segments under a label
const double kMaxTotalTurn = 0.75;  // radians over the whole label
const double kRepeatDistance = 320; // world pixels between two labels of one name

// The position in the list is the rank, and a lower rank is placed earlier. An unknown or missing
// class gets 10 and comes after the rest. The loop bound must match the length of the list.
int ClassRank(const std::string& cls) {
    static const char* const order[] = {"motorway", "trunk",          "primary", "secondary", "tertiary",
                                        "street",   "street_limited", "link",    "service",   "ferry"};
    for (int k = 0; k < 10; ++k)
        if (cls == order[k]) return k;
    return 10;
}

// The path must not be empty, since the box starts from its first point.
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
    // The minimum of 2 keeps the loop moving when the height is very small or zero.
    const double step = std::max(2.0, half);
    for (double s = s0;; s += step) {
        // The last step is cut short so that a box sits exactly on the end. With a height of 14
        // and a stretch from 0 to 30, the centres lie at 0, 7, 14, 21, 28 and 30.
        if (s > s1) s = s1;
        double x, y;
        m.PointAt(s, x, y);
        boxes.push_back({x - half, y - half, x + half, y + half});
        if (s >= s1) break;
    }
    return boxes;
}

}  // namespace

void RoadLabelElement::Attach(MapScene& scene, const std::string& layer) {
    LabelElement::Attach(scene, layer);
    m_candidates.clear();
    m_placed.clear();
    for (const LayerRef& ref : m_refs) {
        for (const TileFeature& f : ref.layer->features) {
            if (f.type != TileFeature::Line) continue;
            const MapStyle::LabelClass* style = scene.Style().Label(layer, f);
            const std::string name = scene.LabelText(f);
            if (!style || name.empty()) continue;
            Candidate c{&f, style, style->font, ZQ_Common::CZQCommonFun::StrToWstr(name, 0), 0, 0,
                        ClassRank(f.PropertyOr("class", "")), f.IntProperty("len", 0)};
            c.advance = scene.TextAdvance(c.font, c.text);
            int w = 0, h = 0;
            // Text without an advance or a measured size cannot be fitted to a stretch, so it does
            // not become a candidate.
            if (c.advance <= 0 || !scene.MeasureText(c.font, c.text, w, h)) continue;
            c.height = h;
            m_candidates.push_back(c);
        }
    }
    // A fixed order: major roads and long roads first, then by name.
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.classRank != b.classRank) return a.classRank < b.classRank;
        if (a.length != b.length) return a.length > b.length;
        return a.text < b.text;
    });
}

void RoadLabelElement::PlaceLabels(LabelPlacer& placer, double zoom) {
    m_placed.clear();
    for (const Candidate& c : m_candidates) {
        if (zoom < c.style->minZoom) continue;
        for (size_t part = 0; part < c.feature->parts.size(); ++part) {
            const TileFeature::Path& geo = c.feature->parts[part];
            std::vector<double> xs(geo.size()), ys(geo.size());
            for (size_t i = 0; i < geo.size(); ++i) placer.ToWorld(geo[i], xs[i], ys[i]);
            const PathMeasure m(std::move(xs), std::move(ys));
            const double need = c.advance + 2.0 * kPad;
            if (m.Length() < need + 8) continue;
            // Middle first, then outwards in steps of half a label.
            const double centre = m.Length() / 2, step = std::max(need / 2, 24.0);
            for (int k = 0; k < 24; ++k) {
                // The offsets run 0, +1, -1, +2, -2 and so on, in steps. With an advance of 100,
                // need is 108 and step is 54; on a road of 400 pixels the middles tried are 200,
                // 254, 146, 308 and 92. The next two, 362 and 38, would run over the ends, and the
                // offset of 216 after them ends the search.
                const double offset = ((k + 1) / 2) * step * (k % 2 ? 1 : -1);
                const double mid = centre + offset;
                const double s0 = mid - need / 2, s1 = mid + need / 2;
                if (s0 < 0 || s1 > m.Length()) {
                    // Offsets do not shrink as k grows, so once one is larger than half the road
                    // no later position can fit.
                    if (std::fabs(offset) > centre) break;
                    continue;
                }
                double largest, total;
                m.Turning(s0, s1, largest, total);
                if (largest > kMaxTurn || total > kMaxTotalTurn) continue;
                double cx, cy;
                m.PointAt(mid, cx, cy);
                if (placer.NearSameText(c.text, cx, cy, kRepeatDistance)) continue;
                if (!placer.TryPlace(BoxesAlong(m, s0, s1, c.height))) continue;
                // The name is noted after the boxes were accepted, so a refused position does not
                // block the name elsewhere. The loop then goes on, and a long road can carry its
                // name several times, kept apart by the NearSameText test.
                placer.NoteText(c.text, cx, cy);
                double x0, y0, x1, y1;
                m.PointAt(s0, x0, y0);
                m.PointAt(s1, x1, y1);
                // The middle is kept as an arc length in the part's own direction, even if the
                // path is turned round to read left to right. Draw3D depends on this, because it
                // measures along the unturned part.
                Placed p{&c, part, mid, m.SubPath(geo, s0, s1, x1 < x0), CZQRectDouble()};
                p.bounds = BoundsOf(p.path);
                m_placed.push_back(std::move(p));
            }
        }
    }
}

void RoadLabelElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    for (const Placed& p : m_placed) {
        if (!w.Intersects(p.bounds)) continue;
        if (w.Mode3D()) {
            Draw3D(render, p);
            continue;
        }
        if (w.Covered(p.bounds, p.candidate->height) || w.PathCovered(p.path, p.candidate->height)) continue;
        if (KeptClear(p)) continue;
        if (!m_scene->PathLabelFit().FitsTopDown(render, p.path, p.candidate->height / 2 + 1)) continue;
        ZQ_Common::CZQFont font = p.candidate->font;
        render->DrawTextAlongLine(&font, p.candidate->text, const_cast<CZQPointDouble*>(p.path.data()),
                                  static_cast<unsigned int>(p.path.size()), kSpacing, kSpacing - kPad);
    }
}

bool RoadLabelElement::KeptClear(const Placed& p) const {
    // Segment by segment, as the text follows them: the box of a whole
    // diagonal stretch would keep far more than the text clear.
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const int64_t half = p.candidate->height / 2 + 1;
    if (p.path.empty()) return false;
    tagPOINT a = view->GpToVp(p.path.front());
    // A path of one point starts at index 0 and is tested as a box around that point. With more
    // points, each box spans two neighbours.
    for (size_t i = (p.path.size() > 1 ? 1 : 0); i < p.path.size(); ++i) {
        const tagPOINT b = view->GpToVp(p.path[i]);
        // The sums are done in 64 bits because a projected point may lie near the 32-bit limits,
        // where adding the half height would overflow.
        const CZQRect box(ZQ_Common::ZQClamp32(std::min<int64_t>(a.x, b.x) - half),
                          ZQ_Common::ZQClamp32(std::min<int64_t>(a.y, b.y) - half),
                          ZQ_Common::ZQClamp32(std::max<int64_t>(a.x, b.x) + half),
                          ZQ_Common::ZQClamp32(std::max<int64_t>(a.y, b.y) + half));
        if (m_scene->KeptClear(box)) return true;
        a = b;
    }
    return false;
}

void RoadLabelElement::Draw3D(ZQ_Common::CZQMapRender* render, const Placed& p) {
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const TileFeature::Path& geo = p.candidate->feature->parts[p.part];
    const int bottom = static_cast<int>(view->Height()) - 1;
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
    // This placer serves for its ToWorld conversion alone. p.middle is a length in world pixels,
    // so the part has to be converted in the same way as in PlaceLabels before the length can be
    // located on it.
    world.Reset(view->ScaleX(), view->ScaleY(), w.Rotation());
    std::vector<double> wx(geo.size()), wy(geo.size());
    for (size_t i = 0; i < geo.size(); ++i) world.ToWorld(geo[i], wx[i], wy[i]);
    const PathMeasure flat(std::move(wx), std::move(wy));
    size_t seg;
    double t;
    flat.Locate(p.middle, seg, t);
    const PathMeasure screen(std::move(xs), std::move(ys));
    const double need = p.candidate->advance + 2.0 * kPad;
    // Both measures share the same vertices, so a segment and a fraction found on the world path
    // can be looked up on the screen path. The arc lengths themselves differ between the two.
    const double mid = screen.ArcAt(seg, t);
    const double s0 = mid - need / 2, s1 = mid + need / 2;
    if (s0 < 0 || s1 > screen.Length()) return;
    size_t first, last;
    screen.Vertices(s0, s1, first, last);
    // One unusable vertex under the stretch is enough to give up the label for this frame.
    for (size_t i = first; i <= last; ++i)
        if (!ok[i]) return;
    double largest, total;
    screen.Turning(s0, s1, largest, total);
    if (largest > kMaxTurn || total > kMaxTotalTurn) return;
    // Whole or not at all: inside the screen and below the top cut row.
    const std::vector<LabelPlacer::Box> boxes = BoxesAlong(screen, s0, s1, p.candidate->height);
    if (!LabelFit::FitsPerspective(boxes, static_cast<int>(view->Width()), bottom + 1)) return;
    // The stretch's ends are found on screen; they go back to the ground
    // through the inverse projection, since a point interpolated on the
    // ground would land elsewhere on screen (depth is not linear) and leave
    // the text a path too short for its last letters.
    double x0, y0, x1, y1;
    screen.PointAt(s0, x0, y0);
    screen.PointAt(s1, x1, y1);
    CZQPointDouble g0, g1;
    if (!LabelFit::GroundPoint(view, x0, y0, g0) || !LabelFit::GroundPoint(view, x1, y1, g1)) return;
    // Room is claimed after the other tests have passed, so a label that cannot be drawn does not
    // push out a later one.
    if (!m_scene->ScreenLabels().TryPlace(boxes)) return;
    size_t k0, k1;
    double t0, t1;
    screen.Locate(s0, k0, t0);
    screen.Locate(s1, k1, t1);
    std::vector<CZQPointDouble> path{g0};
    // The part's own vertices go between the two computed ends. With k0 = 2 and k1 = 4 these are
    // geo[3] and geo[4]; with both ends in one segment there are none and the path is a single
    // line.
    for (size_t i = k0 + 1; i <= k1; ++i) path.push_back(geo[i]);
    path.push_back(g1);
    if (x1 < x0) std::reverse(path.begin(), path.end());
    ZQ_Common::CZQFont font = p.candidate->font;
    render->DrawTextAlongLine(&font, p.candidate->text, path.data(), static_cast<unsigned int>(path.size()), kSpacing,
                              kSpacing - kPad);
}

}  // namespace zqmap
