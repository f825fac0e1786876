#include "CasingGap.h"

#include <algorithm>
#include <cmath>

#include "ZQTrunc.h"

namespace zqmap {

using zqstyle::StyleProperty;

CasingGap::CasingGap(const zqstyle::StyleDocument& style, const zqstyle::StyleLayer& layer) {
    const zqstyle::StyleExpression& gap = layer.Get(StyleProperty::LineGapWidth);
    if (gap.IsEmpty() || gap.FeatureDependent()) return;
    const std::vector<zqstyle::StyleLayer>& layers = style.Layers();
    size_t at = layers.size();
    for (size_t i = 0; i < layers.size(); ++i)
        if (&layers[i] == &layer || layers[i].id == layer.id) at = i;
    for (size_t i = at + 1; i < layers.size() && !m_filled; ++i) {
        const zqstyle::StyleLayer& road = layers[i];
        if (road.typeName != "line" || road.source != layer.source || road.sourceLayer != layer.sourceLayer) continue;
        if (road.Get(StyleProperty::LineWidth).FeatureDependent() || road.Set(StyleProperty::LineGapWidth) ||
            road.Set(StyleProperty::LineDasharray) || road.Set(StyleProperty::LinePattern) ||
            road.Get(StyleProperty::LineOpacity).FeatureDependent() ||
            road.Get(StyleProperty::LineColor).FeatureDependent())
            continue;
        // The same width as the gap over the zooms both are drawn at, in
        // quarter steps.
        bool same = true, any = false;
        for (int q = 0; q <= 24 * 4 && same; ++q) {
            const zqstyle::StyleContext c(q / 4.0);
            if (!layer.VisibleAt(c.zoom) || !road.VisibleAt(c.zoom)) continue;
            any = true;
            const double a = layer.Number(StyleProperty::LineGapWidth, c), b = road.Number(StyleProperty::LineWidth, c);
            // Opaque, so that nothing of the casing shows through the road.
            same = std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)) &&
                   road.Number(StyleProperty::LineOpacity, c) >= 1 && road.Colour(StyleProperty::LineColor, c).a >= 1;
        }
        m_filled = same && any;
    }
}

unsigned int CasingGap::Pixels(double gap, unsigned int drawn) const {
    if (!(gap > 0) || drawn <= 2 || m_filled) return 0;
    const int w = ZQ_Common::ZQTrunc(gap);
    const int g = std::min(std::max(w, 1), static_cast<int>(drawn) - 2);
    return g > 0 ? static_cast<unsigned int>(g) : 0;
}

}  // namespace zqmap
