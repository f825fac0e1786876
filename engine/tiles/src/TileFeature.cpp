#include "ZQ_Common/Tiles/TileFeature.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace zqmap {

const std::string* TileFeature::Property(const std::string& key) const {
    for (const auto& kv : properties)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

std::string TileFeature::PropertyOr(const std::string& key, const std::string& fallback) const {
    const std::string* v = Property(key);
    return v ? *v : fallback;
}

int TileFeature::IntProperty(const std::string& key, int fallback) const {
    const std::string* v = Property(key);
    if (!v || v->empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return fallback;
    return static_cast<int>(n);
}

void TileFeature::ComputeBounds() {
    bool first = true;
    for (const Path& p : parts) {
        for (const ZQ_Common::CZQPointDouble& q : p) {
            if (first) {
                bounds = ZQ_Common::CZQRectDouble(q.x, q.y, q.x, q.y);
                first = false;
                continue;
            }
            bounds.minX = std::min(bounds.minX, q.x);
            bounds.minY = std::min(bounds.minY, q.y);
            bounds.maxX = std::max(bounds.maxX, q.x);
            bounds.maxY = std::max(bounds.maxY, q.y);
        }
    }
    if (first) bounds = ZQ_Common::CZQRectDouble();
    box = WorldBox::Of(bounds);
    const auto boxes = [](const std::vector<Path>& paths, std::vector<WorldBox>& out) {
        out.clear();
        for (const Path& p : paths) {
            if (p.empty()) {
                out.push_back(WorldBox::Empty());
                continue;
            }
            ZQ_Common::CZQRectDouble r(p[0].x, p[0].y, p[0].x, p[0].y);
            for (const ZQ_Common::CZQPointDouble& q : p) {
                r.minX = std::min(r.minX, q.x);
                r.minY = std::min(r.minY, q.y);
                r.maxX = std::max(r.maxX, q.x);
                r.maxY = std::max(r.maxY, q.y);
            }
            out.push_back(WorldBox::Of(r));
        }
    };
    boxes(parts, partBoxes);
    boxes(fills, fillBoxes);
}

}  // namespace zqmap
