#include "ZQ_Common/Style/StyleProperty.h"

#include <cstdlib>
#include <cstring>

namespace zqstyle {

namespace {

// The names of each value set, and the set as StyleProperty::Values.
#define ZQ_STYLE_VALUE(enumerator, name) name,
#define ZQ_STYLE_VALUES(set, values) const char* const k##set##Names[] = {values};
#include "ZQ_Common/Style/StyleProperties.def"
#undef ZQ_STYLE_VALUE
#define ZQ_STYLE_VALUES(set, values)                                                                     \
  const StyleProperty::Values k##set = {k##set##Names,                                                   \
                                        static_cast<int>(sizeof k##set##Names / sizeof *k##set##Names)}; \
  const StyleProperty::Values* const k##set##Set = &k##set;
#include "ZQ_Common/Style/StyleProperties.def"
// The properties that are not enumerated name this set: none.
const StyleProperty::Values* const kNoValuesSet = nullptr;

const char* const kIgnored[] = {
#define ZQ_STYLE_IGNORED(name) name,
#include "ZQ_Common/Style/StyleProperties.def"
};

}  // namespace

// Defined in the class's scope, so the table's words need no qualification.
const StyleProperty StyleProperty::kTable[StyleProperty::Count] = {
#define ZQ_STYLE_PROPERTY(id, name, section, layers, kind, set, fallback, expressions) \
  {id, name, section, layers, kind, k##set##Set, fallback, expressions},
#include "ZQ_Common/Style/StyleProperties.def"
};

int StyleProperty::Values::Find(const char* text, size_t length) const {
    for (int k = 0; k < count; ++k)
        if (std::strlen(names[k]) == length && std::memcmp(names[k], text, length) == 0) return k;
    return -1;
}

std::string StyleProperty::Values::List() const {
    std::string s;
    for (int k = 0; k < count; ++k) s += (k ? ", " : "") + std::string(names[k]);
    return s;
}

const StyleValue& StyleProperty::Default() const {
    // Read once from the table's text; nothing here allocates (the texts
    // and names are the table's own).
    struct Defaults {
        StyleValue values[Count];
        // The items of the array defaults, in table order.
        StyleValue items[64];
        size_t used = 0;

        /// An array default, `[0, 0]` or `["a", "b"]` (strings without
        /// escapes: views of the table's text); null when it does not read.
        StyleValue Array(const char* text, bool numbers) {
            const size_t first = used;
            const char* at = text;
            const auto blanks = [&] {
                while (*at == ' ') ++at;
            };
            blanks();
            if (*at++ != '[') return StyleValue();
            for (blanks(); *at != ']';) {
                if (used == sizeof items / sizeof *items) return StyleValue();
                if (numbers) {
                    char* end = nullptr;
                    items[used++] = StyleValue::Of(std::strtod(at, &end));
                    if (end == at) return StyleValue();
                    at = end;
                } else {
                    const char* close = *at == '"' ? std::strchr(at + 1, '"') : nullptr;
                    if (!close) return StyleValue();
                    items[used++] = StyleValue::Of(at + 1, static_cast<size_t>(close - at - 1));
                    at = close + 1;
                }
                blanks();
                if (*at == ',')
                    ++at;
                else if (*at != ']')
                    return StyleValue();
                blanks();
            }
            return StyleValue::OfArray(items + first, used - first);
        }

        Defaults() {
            for (int k = 0; k < Count; ++k) {
                const StyleProperty& p = kTable[k];
                StyleValue& v = values[k];
                const size_t length = std::strlen(p.fallback);
                if (length == 0) continue;
                switch (p.kind) {
                    case Number: v = StyleValue::Of(std::strtod(p.fallback, nullptr)); break;
                    case Boolean: v = StyleValue::Of(std::strcmp(p.fallback, "true") == 0); break;
                    case Colour: {
                        StyleColour c;
                        if (StyleColour::Parse(p.fallback, c)) v = StyleValue::Of(c);
                        break;
                    }
                    case Enum: {
                        const int index = p.values->Find(p.fallback, length);
                        if (index < 0) break;
                        v = StyleValue::Of(p.values->names[index], length);
                        v.choice = static_cast<unsigned char>(index + 1);
                        break;
                    }
                    case Text:
                    case Formatted: v = StyleValue::Of(p.fallback, length); break;
                    case NumberArray:
                    case TextArray: v = Array(p.fallback, p.kind == NumberArray); break;
                }
            }
        }
    };
    static const Defaults defaults;
    return defaults.values[id];
}

const StyleProperty& StyleProperty::Of(Id id) { return kTable[id]; }

const StyleProperty* StyleProperty::Find(const std::string& name, Id& id) {
    for (int k = 0; k < Count; ++k) {
        if (name == kTable[k].name) {
            id = static_cast<Id>(k);
            return &kTable[k];
        }
    }
    return nullptr;
}

bool StyleProperty::Harmless(const std::string& name) {
    for (const char* h : kIgnored)
        if (name == h) return true;
    return false;
}

}  // namespace zqstyle
