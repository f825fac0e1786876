#include "ZQ_Common/Style/StyleColour.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZQMap.h"

namespace zqstyle {

namespace {

struct Named {
    const char* name;
    unsigned long rgb;
};

// The CSS colour keywords.
const Named kNames[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

/// The arguments of "name(a, b, c[, d])": numbers, each flagged when it
/// ends in '%'. Commas, blanks and a '/' before alpha all separate.
bool Arguments(const std::string& body, std::vector<double>& values, std::vector<bool>& percent) {
    const char* p = body.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '/' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        p = end;
        bool pc = false;
        if (*p == '%') {
            pc = true;
            ++p;
        } else if (std::strncmp(p, "deg", 3) == 0) {
            p += 3;
        }
        values.push_back(v);
        percent.push_back(pc);
        if (*p && *p != ' ' && *p != ',' && *p != '/' && *p != '\t') return false;
    }
    return true;
}

double HueToRgb(double m1, double m2, double h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1) return m2;
    if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

}  // namespace

bool StyleColour::Parse(const std::string& input, StyleColour& out) {
    std::string s;
    for (char c : input)
        if (c != ' ' || !s.empty()) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.empty()) return false;
    if (s[0] == '#') {
        const size_t n = s.size() - 1;
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        int d[8];
        for (size_t k = 0; k < n; ++k)
            if ((d[k] = Hex(s[k + 1])) < 0) return false;
        if (n <= 4) {
            out = StyleColour(d[0] * 17, d[1] * 17, d[2] * 17, n == 4 ? d[3] * 17 / 255.0 : 1.0);
        } else {
            out = StyleColour(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5],
                              n == 8 ? (d[6] * 16 + d[7]) / 255.0 : 1.0);
        }
        return true;
    }
    const size_t open = s.find('(');
    if (open != std::string::npos) {
        if (s.back() != ')') return false;
        const std::string name = s.substr(0, open);
        std::vector<double> v;
        std::vector<bool> pc;
        if (!Arguments(s.substr(open + 1, s.size() - open - 2), v, pc)) return false;
        const bool alpha = name == "rgba" || name == "hsla";
        if (v.size() != 3 && v.size() != 4) return false;
        if ((name == "rgba" || name == "hsla") && v.size() != 4) return false;
        (void)alpha;
        double a = 1;
        if (v.size() == 4) a = Clamp(pc[3] ? v[3] / 100 : v[3], 0, 1);
        if (name == "rgb" || name == "rgba") {
            double c[3];
            for (int k = 0; k < 3; ++k) c[k] = Clamp(pc[k] ? v[k] * 255 / 100 : v[k], 0, 255);
            out = StyleColour(c[0], c[1], c[2], a);
            return true;
        }
        if (name == "hsl" || name == "hsla") {
            double h = std::fmod(v[0], 360.0);
            if (h < 0) h += 360;
            h /= 360;
            const double sat = Clamp(v[1] / 100, 0, 1), l = Clamp(v[2] / 100, 0, 1);
            const double m2 = l <= 0.5 ? l * (sat + 1) : l + sat - l * sat;
            const double m1 = l * 2 - m2;
            out = StyleColour(Clamp(HueToRgb(m1, m2, h + 1.0 / 3) * 255, 0, 255),
                              Clamp(HueToRgb(m1, m2, h) * 255, 0, 255),
                              Clamp(HueToRgb(m1, m2, h - 1.0 / 3) * 255, 0, 255), a);
            return true;
        }
        return false;
    }
    if (s == "transparent") {
        out = StyleColour(0, 0, 0, 0);
        return true;
    }
    for (const Named& n : kNames) {
        if (s == n.name) {
            out = StyleColour((n.rgb >> 16) & 0xFF, (n.rgb >> 8) & 0xFF, n.rgb & 0xFF, 1);
            return true;
        }
    }
    return false;
}

unsigned long StyleColour::ToZQ(double opacity) const {
    auto channel = [](double v) {
        const int c = ZQ_Common::ZQTrunc(Clamp(v, 0, 255) + 0.5);
        return static_cast<unsigned long>(c > 255 ? 255 : c);
    };
    const double alpha = Clamp(a, 0, 1) * Clamp(std::isnan(opacity) ? 1.0 : opacity, 0, 1);
    const unsigned long t = 255 - channel(alpha * 255);
    return (t << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

StyleColour StyleColour::Mix(const StyleColour& to, double t) const {
    return StyleColour(r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t);
}

}  // namespace zqstyle
