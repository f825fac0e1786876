#include "ZQ_Common/Style/SpriteSheet.h"

#include "JsonRelease.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace zqstyle {

using ZQ_Common::CPixelBuffer;
using nlohmann::json;

namespace {

bool FileExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// A copy of `src` scaled by `factor`, each target pixel the mean of the
/// source pixels it covers (premultiplied, so edges stay clean).
CPixelBuffer Scaled(const CPixelBuffer& src, double factor) {
    const int w = std::max(1, ZQ_Common::ZQTrunc(src.Width() * factor + 0.5));
    const int h = std::max(1, ZQ_Common::ZQTrunc(src.Height() * factor + 0.5));
    CPixelBuffer out(w, h, 0xFF000000);
    const int ss = src.Stride() / 4, ds = out.Stride() / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = x * src.Width() / w, x1 = std::max(x0 + 1, (x + 1) * src.Width() / w);
            const int y0 = y * src.Height() / h, y1 = std::max(y0 + 1, (y + 1) * src.Height() / h);
            uint64_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1 && yy < src.Height(); ++yy)
                for (int xx = x0; xx < x1 && xx < src.Width(); ++xx, ++n) {
                    const uint32_t p = src.Data()[yy * ss + xx];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>(n ? sum[c] / n : 0) << (8 * c);
            out.Data()[y * ds + x] = p;
        }
    }
    return out;
}

}  // namespace

std::string SpriteSheet::Resolve(const std::string& sprite, const std::string& dir) {
    if (sprite.empty()) return "";
    if (sprite.find("://") == std::string::npos) return sprite[0] == '/' ? sprite : dir + "/" + sprite;
    std::string last = sprite.substr(sprite.find_last_of('/') + 1);
    if (!last.empty() && FileExists(dir + "/" + last + ".json")) return dir + "/" + last;
    return dir + "/sprite";
}

bool SpriteSheet::Load(const std::string& base, int ratio, std::string& error, std::vector<std::string>& warnings) {
    const std::string stem = ratio >= 2 ? base + "@2x" : base;
    struct stat st {};
    if (::stat((stem + ".json").c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (16 << 20) ||
        !FileExists(stem + ".png")) {
        error = stem + ".json and .png: no sprite index and sheet";
        return false;
    }
    std::ifstream in(stem + ".json", std::ios::binary);
    if (!in) {
        error = stem + ".json: no sprite index";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    json index;
    const JsonRelease release(index);
    try {
        index = json::parse(s.str());
    } catch (const json::exception& e) {
        error = stem + ".json: malformed sprite index";
        return false;
    }
    if (!index.is_object()) {
        error = stem + ".json: a sprite index is a JSON object";
        return false;
    }
    CPixelBuffer sheet;
    if (!sheet.LoadPng(stem + ".png")) {
        error = stem + ".png: no readable sprite sheet";
        return false;
    }
    m_ratio = ratio >= 2 ? 2 : 1;
    const int ss = sheet.Stride() / 4;
    for (auto it = index.begin(); it != index.end(); ++it) {
        const json& e = it.value();
        auto num = [&](const char* k) { return e.is_object() && e.contains(k) && e[k].is_number_integer() ? e[k].get<long long>() : -1LL; };
        const long long x = num("x"), y = num("y"), w = num("width"), h = num("height");
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sheet.Width() || y + h > sheet.Height()) {
            warnings.push_back(stem + ".json: icon '" + it.key() + "' lies outside the sheet; left out");
            continue;
        }
        std::unique_ptr<CPixelBuffer> icon(new CPixelBuffer(static_cast<int>(w), static_cast<int>(h), 0xFF000000));
        const int ds = icon->Stride() / 4;
        for (long long row = 0; row < h; ++row)
            std::memcpy(icon->Data() + row * ds, sheet.Data() + (y + row) * ss + x, static_cast<size_t>(w) * 4);
        m_icons[it.key()] = std::move(icon);
    }
    return true;
}

void SpriteSheet::AddIcon(const std::string& name, const CPixelBuffer& image) {
    m_icons[name].reset(new CPixelBuffer(image));
}

CPixelBuffer* SpriteSheet::Icon(const std::string& name) {
    auto it = m_icons.find(name);
    return it == m_icons.end() ? nullptr : it->second.get();
}

bool SpriteSheet::MeanColour(const std::string& name, double& r, double& g, double& b, double& a) {
    CPixelBuffer* icon = Icon(name);
    if (!icon || icon->Width() <= 0 || icon->Height() <= 0) return false;
    double sum[4] = {0, 0, 0, 0};
    const int stride = icon->Stride() / 4;
    for (int y = 0; y < icon->Height(); ++y)
        for (int x = 0; x < icon->Width(); ++x) {
            const uint32_t p = icon->Data()[y * stride + x];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
    const double n = static_cast<double>(icon->Width()) * icon->Height();
    a = sum[3] / n / 255;
    // Premultiplied: the mean colour is the mean of the colour over the mean alpha.
    const double k = sum[3] > 0 ? 1.0 / sum[3] * 255 : 0;
    r = sum[2] * k;
    g = sum[1] * k;
    b = sum[0] * k;
    return true;
}

CPixelBuffer* SpriteSheet::Icon(const std::string& name, double size) {
    CPixelBuffer* icon = Icon(name);
    if (!icon) return nullptr;
    const double factor = size / m_ratio;
    if (!(factor > 0.05 && factor < 8)) return icon;
    if (std::fabs(factor - 1) < 1e-6) return icon;
    const std::pair<std::string, int> key(name, ZQ_Common::ZQTrunc(factor * 1000 + 0.5));
    std::unique_ptr<CPixelBuffer>& scaled = m_scaled[key];
    if (!scaled) scaled.reset(new CPixelBuffer(Scaled(*icon, factor)));
    return scaled.get();
}

}  // namespace zqstyle
