#include "GpxRoute.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "RouteFile.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

/// One start or end tag of the document.
struct Tag {
    std::string name;  // without a namespace prefix
    bool closing = false;
    bool empty = false;  // <x/>
    std::map<std::string, std::string> attributes;
    size_t line = 1;
};

class Scanner {
public:
    explicit Scanner(const std::string& s) : m_s(s) {}

    /// The next tag; false at the end of the text or on an error (then Problem() is set).
    bool Next(Tag& tag) {
        for (;;) {
            const size_t open = m_s.find('<', m_i);
            if (open == std::string::npos) return false;
            m_i = open;
            // These must be tried before ReadTag, which would take their '<' for the start of an
            // element and fail. A '<' or a whole tag inside a comment or CDATA section is skipped
            // along with it.
            if (Skip("<!--", "-->") || Skip("<![CDATA[", "]]>") || Skip("<?", "?>") || Skip("<!DOCTYPE", ">")) {
                // Skip also returns true for an unclosed construct, so only the message tells the
                // two outcomes apart.
                if (!m_problem.empty()) return false;
                continue;
            }
            return ReadTag(tag);
        }
    }
    const std::string& Problem() const { return m_problem; }

private:
    /// Counted on from the last place asked for, so the tags of a document
    /// cost one pass over it, not one each.
    size_t Line(size_t at) {
        if (at < m_lineAt) m_lineAt = 0, m_line = 1;
        for (; m_lineAt < at && m_lineAt < m_s.size(); ++m_lineAt) m_line += m_s[m_lineAt] == '\n';
        return m_line;
    }
    bool Fail(size_t at, const std::string& what) {
        m_problem = "not valid GPX at line " + std::to_string(Line(at)) + ": " + what;
        return false;
    }
    /// Skips a construct that starts with `start` and ends with `end`.
    bool Skip(const char* start, const char* end) {
        const std::string s(start);
        if (m_s.compare(m_i, s.size(), s) != 0) return false;
        const size_t close = m_s.find(end, m_i + s.size());
        if (close == std::string::npos) {
            Fail(m_i, std::string("'") + start + "' is not closed");
            return true;
        }
        m_i = close + std::string(end).size();
        return true;
    }
    static bool NameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    void Space() {
        while (m_i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_i]))) ++m_i;
    }
    std::string Name() {
        const size_t from = m_i;
        while (m_i < m_s.size() && NameChar(m_s[m_i])) ++m_i;
        std::string name = m_s.substr(from, m_i - from);
        const size_t colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    bool ReadTag(Tag& tag) {
        const size_t at = m_i;
        tag = Tag();
        tag.line = Line(at);
        ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == '/') {
            tag.closing = true;
            ++m_i;
        }
        tag.name = Name();
        if (tag.name.empty()) return Fail(at, "a '<' that starts no element");
        for (;;) {
            Space();
            if (m_i >= m_s.size()) return Fail(at, "the element <" + tag.name + "> is not closed with '>'");
            const char c = m_s[m_i];
            if (c == '>') {
                ++m_i;
                return true;
            }
            if (c == '/' && !tag.closing && m_i + 1 < m_s.size() && m_s[m_i + 1] == '>') {
                tag.empty = true;
                m_i += 2;
                return true;
            }
            if (tag.closing) return Fail(at, "unexpected text in the end tag </" + tag.name + ">");
            const std::string name = Name();
            if (name.empty()) return Fail(at, std::string("unexpected '") + c + "' in <" + tag.name + ">");
            Space();
            if (m_i >= m_s.size() || m_s[m_i] != '=')
                return Fail(at, "the attribute " + name + " of <" + tag.name + "> has no value");
            ++m_i;
            Space();
            if (m_i >= m_s.size() || (m_s[m_i] != '"' && m_s[m_i] != '\''))
                return Fail(at, "the value of " + name + " in <" + tag.name + "> is not quoted");
            const char quote = m_s[m_i];
            const size_t end = m_s.find(quote, m_i + 1);
            if (end == std::string::npos) return Fail(at, "the value of " + name + " is not closed");
            tag.attributes[name] = m_s.substr(m_i + 1, end - m_i - 1);
            m_i = end + 1;
        }
    }

    const std::string& m_s;
    size_t m_i = 0;
    size_t m_lineAt = 0, m_line = 1;
    std::string m_problem;
};

bool Coordinate(const Tag& tag, const char* name, double& v, std::string& problem) {
    auto it = tag.attributes.find(name);
    const std::string where = "<" + tag.name + "> at line " + std::to_string(tag.line);
    if (it == tag.attributes.end()) {
        problem = where + " has no " + name + " attribute";
        return false;
    }
    // XML Schema's decimal: digits, a sign, a point and an exponent; not
    // strtod's hexadecimal, infinities or NaN.
    const char* s = it->second.c_str();
    if (it->second.find_first_not_of("0123456789+-.eE \t\r\n") != std::string::npos) {
        problem = where + ": " + name + "=\"" + it->second + "\" is not a number";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (it->second.empty() || errno != 0 || !end || *end != '\0' || !std::isfinite(v)) {
        problem = where + ": " + name + "=\"" + it->second + "\" is not a number";
        return false;
    }
    return true;
}

}  // namespace

std::vector<CZQPointDouble> GpxRoute::Parse(const std::string& text, std::string& problem) {
    Scanner scanner(text);
    Tag tag;
    bool root = false;
    // Points of the first track and of the first route, and where we are.
    std::vector<CZQPointDouble> track, route;
    int tracks = 0, routes = 0;
    bool inTrack = false, inRoute = false;
    while (scanner.Next(tag)) {
        if (!root) {
            if (tag.closing || tag.name != "gpx") {
                problem = "not GPX: the document's first element is <" + tag.name + ">, not <gpx>";
                return {};
            }
            root = true;
            continue;
        }
        if (tag.name == "trk") {
            if (!tag.closing && !tag.empty)
                inTrack = ++tracks == 1;
            else
                inTrack = false;
        } else if (tag.name == "rte") {
            if (!tag.closing && !tag.empty)
                inRoute = ++routes == 1;
            else
                inRoute = false;
        } else if (!tag.closing && ((tag.name == "trkpt" && inTrack) || (tag.name == "rtept" && inRoute))) {
            double lat, lon;
            if (!Coordinate(tag, "lat", lat, problem) || !Coordinate(tag, "lon", lon, problem)) return {};
            std::vector<CZQPointDouble>& points = tag.name == "trkpt" ? track : route;
            // One past the limit is enough for the caller to refuse the route.
            if (points.size() <= RouteFile::kMaxPoints) points.emplace_back(lon, lat);
        }
    }
    if (!scanner.Problem().empty()) {
        problem = scanner.Problem();
        return {};
    }
    if (!root) {
        problem = "not GPX: the document has no <gpx> element";
        return {};
    }
    if (track.empty() && route.empty()) {
        problem = "the GPX file holds no track points (<trkpt>) and no route points (<rtept>)";
        return {};
    }
    return track.empty() ? route : track;
}

}  // namespace zqmap
