#include "ZQ_Common/Style/SpriteSheet.h"

#include "JsonReader.h"
#include "JsonRelease.h"

#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace zqstyle {

using nlohmann::json;
using ZQ_Common::CPixelBuffer;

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

namespace {

/// The width and height a PNG file's header gives, read before the image
/// is decoded; false when the file does not start as a PNG.
bool PngSize(const std::string& path, uint64_t& width, uint64_t& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto word = [&](int at) {
        return static_cast<uint64_t>(head[at]) << 24 | static_cast<uint64_t>(head[at + 1]) << 16 |
               static_cast<uint64_t>(head[at + 2]) << 8 | head[at + 3];
    };
    width = word(16);
    height = word(20);
    return true;
}

}  // namespace

bool SpriteSheet::Load(const std::string& base, int ratio, std::string& error, std::vector<std::string>& warnings) {
    const std::string stem = ratio >= 2 ? base + "@2x" : base;
    struct stat st {};
    if (::stat((stem + ".json").c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !FileExists(stem + ".png")) {
        error = stem + ".json and .png: no sprite index and sheet";
        return false;
    }
    if (st.st_size > kMaxIndexBytes) {
        error = stem + ".json: larger than " + std::to_string(kMaxIndexBytes >> 20) +
                " MiB, the most a sprite index may be";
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
    std::string problem;
    if (!JsonReader::Parse(s.str(), index, problem)) {
        error = stem + ".json:" + problem;
        return false;
    }
    if (!index.is_object()) {
        error = stem + ".json: a sprite index is a JSON object";
        return false;
    }
    if (index.size() > kMaxIcons) {
        error = stem + ".json: " + std::to_string(index.size()) + " icons, more than the " + std::to_string(kMaxIcons) +
                " a sprite index may hold";
        return false;
    }
    uint64_t width = 0, height = 0;
    if (!PngSize(stem + ".png", width, height)) {
        error = stem + ".png: no readable sprite sheet";
        return false;
    }
    if (width * height > kMaxSheetPixels) {
        error = stem + ".png: " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
                std::to_string(kMaxSheetPixels) + " pixels (4096 x 4096) a sprite sheet may have";
        return false;
    }
    if (!m_sheet.LoadPng(stem + ".png")) {
        error = stem + ".png: no readable sprite sheet";
        return false;
    }
    m_ratio = ratio >= 2 ? 2 : 1;
    size_t outside = 0;
    std::string first;
    for (auto it = index.begin(); it != index.end(); ++it) {
        const json& e = it.value();
        auto num = [&](const char* k) {
            return e.is_object() && e.contains(k) && e[k].is_number_integer() ? e[k].get<long long>() : -1LL;
        };
        // Compared without sums, so no value near the integer range can wrap.
        const long long x = num("x"), y = num("y"), w = num("width"), h = num("height");
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > m_sheet.Width() || w > m_sheet.Width() - x ||
            y > m_sheet.Height() || h > m_sheet.Height() - y) {
            if (outside++ == 0) first = it.key();
            continue;
        }
        Entry& entry = m_entries[it.key()];
        entry.x = static_cast<int>(x);
        entry.y = static_cast<int>(y);
        entry.width = static_cast<int>(w);
        entry.height = static_cast<int>(h);
        if (e.contains("sdf") && e["sdf"].is_boolean() && e["sdf"].get<bool>()) m_sdf.insert(it.key());
    }
    if (outside == 1)
        warnings.push_back(stem + ".json: icon '" + first + "' lies outside the sheet; left out");
    else if (outside > 1)
        warnings.push_back(stem + ".json: " + std::to_string(outside) + " icons ('" + first +
                           "' the first) lie outside the sheet; left out");
    return true;
}

void SpriteSheet::AddIcon(const std::string& name, const CPixelBuffer& image) {
    m_icons[name].reset(new CPixelBuffer(image));
    m_entries.erase(name);
    m_sdf.erase(name);
}

CPixelBuffer* SpriteSheet::Icon(const std::string& name) {
    auto it = m_icons.find(name);
    if (it != m_icons.end()) return it->second.get();
    auto e = m_entries.find(name);
    if (e == m_entries.end()) return nullptr;
    // Cut on first use, within the budget: an index may name the whole
    // sheet thousands of times.
    const Entry& r = e->second;
    const uint64_t bytes = static_cast<uint64_t>(r.width) * r.height * 4;
    if (m_cutBytes + bytes > kMaxIconBytes) return nullptr;
    std::unique_ptr<CPixelBuffer> icon(new CPixelBuffer(r.width, r.height, 0xFF000000));
    const int ss = m_sheet.Stride() / 4, ds = icon->Stride() / 4;
    for (int row = 0; row < r.height; ++row)
        std::memcpy(icon->Data() + static_cast<size_t>(row) * ds,
                    m_sheet.Data() + static_cast<size_t>(r.y + row) * ss + r.x, static_cast<size_t>(r.width) * 4);
    m_cutBytes += bytes;
    m_entries.erase(e);
    return (m_icons[name] = std::move(icon)).get();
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
    auto found = m_scaled.find(key);
    if (found != m_scaled.end()) return found->second.get();
    // Past the budget for scaled copies an icon is drawn at its own size.
    const uint64_t w = static_cast<uint64_t>(std::max(1, ZQ_Common::ZQTrunc(icon->Width() * factor + 0.5)));
    const uint64_t h = static_cast<uint64_t>(std::max(1, ZQ_Common::ZQTrunc(icon->Height() * factor + 0.5)));
    if (m_scaledBytes + w * h * 4 > kMaxScaledBytes) return icon;
    m_scaledBytes += w * h * 4;
    std::unique_ptr<CPixelBuffer>& scaled = m_scaled[key];
    scaled.reset(new CPixelBuffer(Scaled(*icon, factor)));
    return scaled.get();
}

}  // namespace zqstyle
