#include "ZQ_Common/Style/StyleExpression.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace zqstyle {

namespace {

/// Numbers as the style language prints them: integers without a point,
/// others in the shortest form that reads back the same.
size_t FormatNumber(double v, char* out, size_t size) {
    if (std::isnan(v)) return static_cast<size_t>(std::snprintf(out, size, "NaN"));
    if (std::isinf(v)) return static_cast<size_t>(std::snprintf(out, size, v > 0 ? "Infinity" : "-Infinity"));
    // Whole numbers in full ("3000", not "3e+03"), as the style language prints them.
    if (v == std::floor(v) && std::fabs(v) < 1e21) return static_cast<size_t>(std::snprintf(out, size, "%.0f", v));
    for (int precision = 1; precision <= 17; ++precision) {
        const int n = std::snprintf(out, size, "%.*g", precision, v);
        if (std::strtod(out, nullptr) == v) return static_cast<size_t>(n);
    }
    return static_cast<size_t>(std::snprintf(out, size, "%.17g", v));
}

bool ParseNumber(const StyleValue& v, double& out) {
    if (v.kind == StyleValue::Number) {
        out = v.number;
        return true;
    }
    if (v.kind == StyleValue::Boolean) {
        out = v.boolean ? 1 : 0;
        return true;
    }
    if (v.kind == StyleValue::Null) {
        out = 0;
        return true;
    }
    if (v.kind != StyleValue::String || v.length == 0 || v.length > 63) return false;
    char buf[64];
    std::memcpy(buf, v.text, v.length);
    buf[v.length] = '\0';
    char* end = nullptr;
    const double n = std::strtod(buf, &end);
    if (end != buf + v.length) return false;
    out = n;
    return true;
}

int CompareText(const StyleValue& a, const StyleValue& b) {
    const size_t n = a.length < b.length ? a.length : b.length;
    const int c = n ? std::memcmp(a.text, b.text, n) : 0;
    if (c != 0) return c;
    return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

/// Ordering of two values of one kind: numbers or strings; false when
/// they cannot be ordered (then every comparison is false).
bool Order(const StyleValue& a, const StyleValue& b, int& order) {
    if (a.kind == StyleValue::Number && b.kind == StyleValue::Number) {
        if (std::isnan(a.number) || std::isnan(b.number)) return false;
        order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        return true;
    }
    if (a.kind == StyleValue::String && b.kind == StyleValue::String) {
        order = CompareText(a, b);
        return true;
    }
    return false;
}

bool Truthy(const StyleValue& v) {
    switch (v.kind) {
        case StyleValue::Null: return false;
        case StyleValue::Boolean: return v.boolean;
        case StyleValue::Number: return v.number != 0 && !std::isnan(v.number);
        case StyleValue::String: return v.length != 0;
        default: return true;
    }
}

/// Where `x` lies between two stops, 0 … 1: linear for base 1, else
/// exponential (the style specification's formula, which grows as base^x).
double Progress(double x, double lo, double hi, double base) {
    const double span = hi - lo;
    if (span == 0) return 0;
    const double at = x - lo;
    if (base == 1) return at / span;
    return (std::pow(base, at) - 1) / (std::pow(base, span) - 1);
}

}  // namespace

StyleExpression StyleExpression::Constant(const StyleValue& v) {
    auto p = std::make_shared<Program>();
    Node n;
    n.value = v;
    if (v.kind == StyleValue::String) {
        p->texts.push_back(v.Text());
        n.value.text = p->texts.back().data();
    }
    p->nodes.push_back(n);
    return StyleExpression(p);
}

bool StyleExpression::ZoomDependent() const { return m_program && m_program->nodes[m_program->root].zoom; }
bool StyleExpression::FeatureDependent() const { return m_program && m_program->nodes[m_program->root].feature; }

double StyleExpression::Number(const StyleContext& c, const StyleFeature* f, double fallback) const {
    const StyleValue v = Evaluate(c, f);
    return v.kind == StyleValue::Number && std::isfinite(v.number) ? v.number : fallback;
}

StyleColour StyleExpression::Colour(const StyleContext& c, const StyleFeature* f, const StyleColour& fallback) const {
    const StyleValue v = Evaluate(c, f);
    if (v.kind == StyleValue::Colour) return v.colour;
    StyleColour parsed;
    if (v.kind == StyleValue::String && StyleColour::Parse(v.Text(), parsed)) return parsed;
    return fallback;
}

bool StyleExpression::Test(const StyleContext& c, const StyleFeature* f) const {
    const StyleValue v = Evaluate(c, f);
    return v.kind == StyleValue::Boolean && v.boolean;
}

std::string StyleExpression::Text(const StyleContext& c, const StyleFeature* f, const std::string& fallback) const {
    const StyleValue v = Evaluate(c, f);
    if (v.kind == StyleValue::String) return v.Text();
    if (v.kind == StyleValue::Number) {
        char buf[32];
        const size_t n = FormatNumber(v.number, buf, sizeof buf);
        return std::string(buf, n);
    }
    if (v.kind == StyleValue::Boolean) return v.boolean ? "true" : "false";
    return fallback;
}

namespace {

using Node = StyleExpression::Node;
using Program = StyleExpression::Program;

/// One evaluation: the program, the context, the feature and the scratch
/// space, passed to each operation's function.
struct Evaluation {
    const Program& p;
    const StyleContext& c;
    const StyleFeature* f;
    StyleScratch& scratch;

    StyleValue Eval(uint32_t index) const;
    StyleValue Arg(const Node& n, uint32_t k) const { return Eval(p.args[n.first + k]); }
    /// The argument as a number; NaN when it is none.
    double Number(const Node& n, uint32_t k) const {
        const StyleValue v = Arg(n, k);
        return v.kind == StyleValue::Number ? v.number : std::nan("");
    }
    char* Text(const Node& n) const { return scratch.Slot(n.scratch); }
};

// One function per operation (StyleOperators.def names them).

StyleValue EvalLiteral(const Evaluation&, const Node& n) { return n.value; }

StyleValue EvalGet(const Evaluation& e, const Node& n) {
    StyleValue v;
    if (e.f && e.f->Property(e.p.keys[n.key], v)) return v;
    return StyleValue();
}

StyleValue EvalHas(const Evaluation& e, const Node& n) {
    StyleValue v;
    return StyleValue::Of(e.f != nullptr && e.f->Property(e.p.keys[n.key], v));
}

StyleValue EvalGeometryType(const Evaluation& e, const Node&) {
    static const char* const names[] = {"Unknown", "Point", "LineString", "Polygon"};
    const int g = e.f ? static_cast<int>(e.f->GeometryType()) : 0;
    const char* s = names[g >= 0 && g <= 3 ? g : 0];
    return StyleValue::Of(s, std::strlen(s));
}

StyleValue EvalId(const Evaluation& e, const Node&) {
    uint64_t id = 0;
    if (e.f && e.f->Id(id)) return StyleValue::Of(static_cast<double>(id));
    return StyleValue();
}

StyleValue EvalZoom(const Evaluation& e, const Node&) { return StyleValue::Of(e.c.zoom); }

StyleValue EvalNot(const Evaluation& e, const Node& n) { return StyleValue::Of(!Truthy(e.Arg(n, 0))); }

StyleValue EvalAll(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k < n.count; ++k)
        if (!Truthy(e.Arg(n, k))) return StyleValue::Of(false);
    return StyleValue::Of(true);
}

StyleValue EvalAny(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k < n.count; ++k)
        if (Truthy(e.Arg(n, k))) return StyleValue::Of(true);
    return StyleValue::Of(false);
}

StyleValue EvalNoneOf(const Evaluation& e, const Node& n) { return StyleValue::Of(!EvalAny(e, n).boolean); }

StyleValue EvalEqual(const Evaluation& e, const Node& n) { return StyleValue::Of(e.Arg(n, 0) == e.Arg(n, 1)); }

StyleValue EvalNotEqual(const Evaluation& e, const Node& n) { return StyleValue::Of(e.Arg(n, 0) != e.Arg(n, 1)); }

StyleValue EvalOrder(const Evaluation& e, const Node& n) {
    int order = 0;
    if (!Order(e.Arg(n, 0), e.Arg(n, 1), order)) return StyleValue::Of(false);
    const bool r = n.op == StyleOp::Less        ? order < 0
                   : n.op == StyleOp::LessEqual ? order <= 0
                   : n.op == StyleOp::Greater   ? order > 0
                                                : order >= 0;
    return StyleValue::Of(r);
}

StyleValue EvalMatch(const Evaluation& e, const Node& n) {
    // input, (label, output)…, fallback; a label may be an array of labels.
    const StyleValue input = e.Arg(n, 0);
    for (uint32_t k = 1; k + 1 < n.count; k += 2) {
        const StyleValue label = e.Arg(n, k);
        if (label.kind == StyleValue::Array) {
            for (size_t i = 0; i < label.count; ++i)
                if (label.items[i] == input) return e.Arg(n, k + 1);
        } else if (label == input) {
            return e.Arg(n, k + 1);
        }
    }
    return e.Arg(n, n.count - 1);
}

StyleValue EvalCase(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k + 1 < n.count; k += 2) {
        const StyleValue condition = e.Arg(n, k);
        if (condition.kind == StyleValue::Boolean && condition.boolean) return e.Arg(n, k + 1);
    }
    return e.Arg(n, n.count - 1);
}

StyleValue EvalCoalesce(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k < n.count; ++k) {
        const StyleValue v = e.Arg(n, k);
        if (!v.IsNull()) return v;
    }
    return StyleValue();
}

StyleValue EvalIn(const Evaluation& e, const Node& n) {
    const StyleValue needle = e.Arg(n, 0), hay = e.Arg(n, 1);
    if (hay.kind == StyleValue::Array) {
        for (size_t i = 0; i < hay.count; ++i)
            if (hay.items[i] == needle) return StyleValue::Of(true);
        return StyleValue::Of(false);
    }
    if (hay.kind == StyleValue::String && needle.kind == StyleValue::String) {
        if (needle.length == 0) return StyleValue::Of(true);
        for (size_t i = 0; i + needle.length <= hay.length; ++i)
            if (std::memcmp(hay.text + i, needle.text, needle.length) == 0) return StyleValue::Of(true);
    }
    return StyleValue::Of(false);
}

StyleValue EvalInList(const Evaluation& e, const Node& n) {
    // The legacy form: the first argument's value among the others.
    const StyleValue v = e.Arg(n, 0);
    if (v.IsNull()) return StyleValue::Of(false);
    for (uint32_t k = 1; k < n.count; ++k)
        if (e.Arg(n, k) == v) return StyleValue::Of(true);
    return StyleValue::Of(false);
}

StyleValue EvalToString(const Evaluation& e, const Node& n) {
    const StyleValue v = e.Arg(n, 0);
    if (v.kind == StyleValue::String) return v;
    char* out = e.Text(n);
    const size_t size = StyleScratch::kTextBytes;
    size_t len = 0;
    if (v.kind == StyleValue::Number)
        len = FormatNumber(v.number, out, size);
    else if (v.kind == StyleValue::Boolean)
        len = static_cast<size_t>(std::snprintf(out, size, "%s", v.boolean ? "true" : "false"));
    else if (v.kind == StyleValue::Colour)
        len = static_cast<size_t>(
            std::snprintf(out, size, "rgba(%g,%g,%g,%g)", v.colour.r, v.colour.g, v.colour.b, v.colour.a));
    return StyleValue::Of(out, len);
}

StyleValue EvalToNumber(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k < n.count; ++k) {
        double d;
        const StyleValue v = e.Arg(n, k);
        if (v.kind == StyleValue::Null && k + 1 < n.count) continue;
        if (ParseNumber(v, d)) return StyleValue::Of(d);
    }
    return StyleValue();
}

StyleValue EvalToBoolean(const Evaluation& e, const Node& n) { return StyleValue::Of(Truthy(e.Arg(n, 0))); }

StyleValue EvalToColour(const Evaluation& e, const Node& n) {
    for (uint32_t k = 0; k < n.count; ++k) {
        const StyleValue v = e.Arg(n, k);
        if (v.kind == StyleValue::Colour) return v;
        StyleColour col;
        if (v.kind == StyleValue::String && StyleColour::Parse(v.Text(), col)) return StyleValue::Of(col);
    }
    return StyleValue();
}

StyleValue EvalStep(const Evaluation& e, const Node& n) {
    // input, output0, (stop, output)…; an input that is no number is an
    // error, which gives the property's default.
    const double x = e.Number(n, 0);
    if (std::isnan(x)) return StyleValue();
    uint32_t chosen = 1;
    for (uint32_t k = 2; k + 1 < n.count; k += 2) {
        const StyleValue stop = e.Arg(n, k);
        if (stop.kind != StyleValue::Number || !(x >= stop.number)) break;
        chosen = k + 1;
    }
    return e.Arg(n, chosen);
}

StyleValue EvalInterpolate(const Evaluation& e, const Node& n) {
    // input, (stop, output)…: clamped outside the stops; as for a step, an
    // input that is no number gives the property's default.
    const double x = e.Number(n, 0);
    const uint32_t stops = (n.count - 1) / 2;
    if (stops == 0 || std::isnan(x)) return StyleValue();
    const uint32_t* a = e.p.args.data() + n.first;
    auto stopAt = [&](uint32_t s) { return e.p.nodes[a[1 + 2 * s]].value.number; };
    if (x <= stopAt(0)) return e.Arg(n, 2);
    if (x >= stopAt(stops - 1)) return e.Arg(n, 2 * stops);
    uint32_t s = 1;
    while (s < stops - 1 && x > stopAt(s)) ++s;
    const double t = Progress(x, stopAt(s - 1), stopAt(s), n.base);
    const StyleValue lo = e.Arg(n, 2 * s), hi = e.Arg(n, 2 * s + 2);
    if (lo.kind == StyleValue::Number && hi.kind == StyleValue::Number)
        return StyleValue::Of(lo.number + (hi.number - lo.number) * t);
    if (lo.kind == StyleValue::Colour && hi.kind == StyleValue::Colour)
        return StyleValue::Of(lo.colour.Mix(hi.colour, t));
    return t < 1 ? lo : hi;
}

StyleValue EvalAdd(const Evaluation& e, const Node& n) {
    double s = 0;
    for (uint32_t k = 0; k < n.count; ++k) s += e.Number(n, k);
    return StyleValue::Of(s);
}

StyleValue EvalSubtract(const Evaluation& e, const Node& n) {
    return StyleValue::Of(n.count == 1 ? -e.Number(n, 0) : e.Number(n, 0) - e.Number(n, 1));
}

StyleValue EvalMultiply(const Evaluation& e, const Node& n) {
    double s = 1;
    for (uint32_t k = 0; k < n.count; ++k) s *= e.Number(n, k);
    return StyleValue::Of(s);
}

StyleValue EvalDivide(const Evaluation& e, const Node& n) { return StyleValue::Of(e.Number(n, 0) / e.Number(n, 1)); }

StyleValue EvalModulo(const Evaluation& e, const Node& n) {
    return StyleValue::Of(std::fmod(e.Number(n, 0), e.Number(n, 1)));
}

StyleValue EvalPower(const Evaluation& e, const Node& n) {
    return StyleValue::Of(std::pow(e.Number(n, 0), e.Number(n, 1)));
}

StyleValue EvalMinimum(const Evaluation& e, const Node& n) {
    double s = e.Number(n, 0);
    for (uint32_t k = 1; k < n.count; ++k) {
        const double v = e.Number(n, k);
        s = v < s ? v : s;
    }
    return StyleValue::Of(s);
}

StyleValue EvalMaximum(const Evaluation& e, const Node& n) {
    double s = e.Number(n, 0);
    for (uint32_t k = 1; k < n.count; ++k) {
        const double v = e.Number(n, k);
        s = v > s ? v : s;
    }
    return StyleValue::Of(s);
}

StyleValue EvalAbsolute(const Evaluation& e, const Node& n) { return StyleValue::Of(std::fabs(e.Number(n, 0))); }
StyleValue EvalFloor(const Evaluation& e, const Node& n) { return StyleValue::Of(std::floor(e.Number(n, 0))); }
StyleValue EvalCeil(const Evaluation& e, const Node& n) { return StyleValue::Of(std::ceil(e.Number(n, 0))); }
StyleValue EvalRound(const Evaluation& e, const Node& n) { return StyleValue::Of(std::round(e.Number(n, 0))); }
StyleValue EvalSqrt(const Evaluation& e, const Node& n) { return StyleValue::Of(std::sqrt(e.Number(n, 0))); }

StyleValue EvalConcat(const Evaluation& e, const Node& n) {
    char* out = e.Text(n);
    const size_t room = StyleScratch::kTextBytes - 1;
    size_t len = 0;
    for (uint32_t k = 0; k < n.count; ++k) {
        StyleValue v = e.Arg(n, k);
        char num[32];
        if (v.kind == StyleValue::Number)
            v = StyleValue::Of(num, FormatNumber(v.number, num, sizeof num));
        else if (v.kind == StyleValue::Boolean)
            v = StyleValue::Of(v.boolean ? "true" : "false", v.boolean ? 4 : 5);
        if (v.kind != StyleValue::String) continue;
        const size_t take = v.length < room - len ? v.length : room - len;
        if (take) std::memcpy(out + len, v.text, take);
        len += take;
    }
    return StyleValue::Of(out, len);
}

StyleValue ChangeCase(const Evaluation& e, const Node& n, bool up) {
    const StyleValue v = e.Arg(n, 0);
    if (v.kind != StyleValue::String) return v;
    char* out = e.Text(n);
    const size_t room = StyleScratch::kTextBytes - 1;
    const size_t len = v.length < room ? v.length : room;
    for (size_t i = 0; i < len; ++i) {
        const char ch = v.text[i];
        out[i] = up ? (ch >= 'a' && ch <= 'z' ? ch - 32 : ch) : (ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    }
    return StyleValue::Of(out, len);
}

StyleValue EvalUpcase(const Evaluation& e, const Node& n) { return ChangeCase(e, n, true); }
StyleValue EvalDowncase(const Evaluation& e, const Node& n) { return ChangeCase(e, n, false); }

StyleValue EvalLength(const Evaluation& e, const Node& n) {
    const StyleValue v = e.Arg(n, 0);
    if (v.kind == StyleValue::String) {
        size_t chars = 0;
        for (size_t i = 0; i < v.length; ++i) chars += (static_cast<unsigned char>(v.text[i]) & 0xC0) != 0x80;
        return StyleValue::Of(static_cast<double>(chars));
    }
    if (v.kind == StyleValue::Array) return StyleValue::Of(static_cast<double>(v.count));
    return StyleValue();
}

StyleValue Evaluation::Eval(uint32_t index) const {
    const Node& n = p.nodes[index];
    switch (n.op) {
        // clang-format off
#define ZQ_STYLE_OPERATOR(op, name, min, max, arguments, flags, evaluate) case StyleOp::op: return evaluate(*this, n);
#include "ZQ_Common/Style/StyleOperators.def"
        // clang-format on
    }
    return StyleValue();
}

}  // namespace

StyleValue StyleExpression::Evaluate(const StyleContext& c, const StyleFeature* f) const {
    if (!m_program) return StyleValue();
    StyleScratch& scratch = c.scratch ? *c.scratch : StyleScratch::OfThisThread();
    scratch.Reserve(m_program->scratchSlots);
    return Evaluation{*m_program, c, f, scratch}.Eval(m_program->root);
}

}  // namespace zqstyle
