// One value of the style language: what an expression evaluates to.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "ZQ_Common/Style/StyleColour.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// A value of the style language, small and copied by value. Text and
/// arrays are views: of a feature's property, of the compiled expression's
/// constants or of the evaluator's scratch space, valid until the next
/// evaluation. Nothing in a StyleValue owns memory, so evaluating a
/// feature allocates nothing.
struct ZQ_STYLE_API StyleValue {
    enum Kind : unsigned char { Null, Boolean, Number, String, Colour, Array };

    Kind kind = Null;
    bool boolean = false;
    /// A string compiled at load as a value of an enumerated property: its
    /// index in the property's value set + 1, so that reading it compares
    /// no text (0 for any other value, and for text made at evaluation).
    unsigned char choice = 0;
    double number = 0;
    const char* text = nullptr;
    size_t length = 0;
    StyleColour colour;
    /// Array: `count` values at `items`.
    const StyleValue* items = nullptr;
    size_t count = 0;

    static StyleValue Of(bool b) {
        StyleValue v;
        v.kind = Boolean;
        v.boolean = b;
        return v;
    }
    static StyleValue Of(double n) {
        StyleValue v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    static StyleValue Of(const char* s, size_t n) {
        StyleValue v;
        v.kind = String;
        v.text = s;
        v.length = n;
        return v;
    }
    static StyleValue Of(const std::string& s) { return Of(s.data(), s.size()); }
    static StyleValue Of(const StyleColour& c) {
        StyleValue v;
        v.kind = Colour;
        v.colour = c;
        return v;
    }
    static StyleValue OfArray(const StyleValue* items, size_t count) {
        StyleValue v;
        v.kind = Array;
        v.items = items;
        v.count = count;
        return v;
    }

    bool IsNull() const { return kind == Null; }
    std::string Text() const { return kind == String ? std::string(text, length) : std::string(); }
    bool TextEquals(const char* s) const {
        return kind == String && std::strlen(s) == length && std::memcmp(text, s, length) == 0;
    }
    /// Equality as the style language defines it: same kind and same value
    /// (a number never equals a string).
    bool operator==(const StyleValue& o) const {
        if (kind != o.kind) return false;
        switch (kind) {
            case Null: return true;
            case Boolean: return boolean == o.boolean;
            case Number: return number == o.number;
            case String: return length == o.length && (length == 0 || std::memcmp(text, o.text, length) == 0);
            case Colour: return colour == o.colour;
            case Array:
                if (count != o.count) return false;
                for (size_t k = 0; k < count; ++k)
                    if (!(items[k] == o.items[k])) return false;
                return true;
        }
        return false;
    }
    bool operator!=(const StyleValue& o) const { return !(*this == o); }
};

}  // namespace zqstyle
