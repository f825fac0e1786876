#include "JsonRelease.h"

namespace zqstyle {

bool JsonRelease::Empty(nlohmann::json& value, int depth) noexcept {
    if (!value.is_array() && !value.is_object()) return true;
    if (depth >= kMaxDepth) return false;
    bool flat = true;
    for (auto& child : value) flat = Empty(child, depth + 1) && flat;
    // Children that are empty containers or scalars are destroyed without
    // allocating; clear() destroys them in place.
    if (flat) {
        if (value.is_array())
            value.get_ref<nlohmann::json::array_t&>().clear();
        else
            value.get_ref<nlohmann::json::object_t&>().clear();
    }
    return flat;
}

}  // namespace zqstyle
