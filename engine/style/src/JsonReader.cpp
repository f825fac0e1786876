#include "JsonReader.h"

namespace zqstyle {

using nlohmann::json;

namespace {

/// Line and column (from 1) of a byte offset.
std::string Position(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

/// The parser's own words, without its exception prefix and position.
std::string ParserMessage(const std::string& what) {
    std::string m = what;
    const size_t bracket = m.find("] ");
    if (bracket != std::string::npos) m = m.substr(bracket + 2);
    const size_t colon = m.find(": ");
    if (m.compare(0, 11, "parse error") == 0 && colon != std::string::npos) m = m.substr(colon + 2);
    return m;
}

/// The byte where the nesting first goes past `limit` (the text is only
/// scanned again on that error, to name the place).
size_t TooDeepAt(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

/// The library's document builder, with the nesting counted and its
/// errors kept (position and words) instead of thrown.
class Builder {
public:
    explicit Builder(json& out) : m_dom(out, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(json::string_t& v) { return m_dom.string(v); }
    bool binary(json::binary_t& v) { return m_dom.binary(v); }
    bool start_object(std::size_t n) { return Deeper() && m_dom.start_object(n); }
    bool key(json::string_t& v) { return m_dom.key(v); }
    bool end_object() {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && m_dom.start_array(n); }
    bool end_array() {
        --m_depth;
        return m_dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
        this->byte = byte > 0 ? byte - 1 : 0;
        message = ParserMessage(e.what());
        return false;
    }

    bool tooDeep = false;
    size_t byte = 0;
    std::string message;

private:
    bool Deeper() {
        if (++m_depth <= JsonReader::kMaxDepth) return true;
        tooDeep = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_dom;
    int m_depth = 0;
};

}  // namespace

bool JsonReader::Parse(const std::string& text, json& out, std::string& error) {
    Builder builder(out);
    if (json::sax_parse(text, &builder)) return true;
    if (builder.tooDeep)
        error = Position(text, TooDeepAt(text, kMaxDepth)) + ": arrays and objects nested deeper than " +
                std::to_string(kMaxDepth) + " levels";
    else
        error = Position(text, builder.byte) + ": malformed JSON: " + builder.message;
    return false;
}

}  // namespace zqstyle
