// Takes a parsed JSON value apart without allocating.
#pragma once

#include <nlohmann/json.hpp>

namespace zqstyle {

/// nlohmann::json's destructor flattens a value that holds arrays or
/// objects into a std::vector it allocates, inside a noexcept destructor:
/// when memory has run out there, the program terminates instead of the
/// load reporting std::bad_alloc. Held next to a value, a JsonRelease
/// empties it from the leaves up when the scope ends (normally or by an
/// exception), so the destructors that follow meet only empty containers
/// and scalars and allocate nothing. Values nested deeper than kMaxDepth
/// are left to the library's own destructor.
class JsonRelease {
public:
    static constexpr int kMaxDepth = 64;

    explicit JsonRelease(nlohmann::json& value) : m_value(value) {}
    ~JsonRelease() { Empty(m_value, 0); }
    JsonRelease(const JsonRelease&) = delete;
    JsonRelease& operator=(const JsonRelease&) = delete;

    /// Empties `value`'s containers bottom-up; true when it is then empty
    /// all the way down (no allocation will be needed to destroy it).
    static bool Empty(nlohmann::json& value, int depth) noexcept;

private:
    nlohmann::json& m_value;
};

}  // namespace zqstyle
