// Where evaluating expressions writes the text it makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// The scratch space of one evaluator: the few operations that make text
/// (to-string of a number, concat, upcase, …) write it here, up to 255
/// bytes each (longer text is cut), and the values they give are views of
/// it until the next evaluation with the same space. Compiled expressions
/// hold none, so one compiled document can be evaluated by several threads
/// at once, each with its own space: a host keeps one per evaluating thread
/// and names it in its StyleContext. It grows to the largest expression it
/// has evaluated and is reused, so evaluating allocates nothing once it has
/// seen every expression of a frame.
class ZQ_STYLE_API StyleScratch {
public:
    static const size_t kTextBytes = 256;

    /// Room for `slots` texts; what is there may move.
    void Reserve(size_t slots) {
        if (m_slots.size() < slots) m_slots.resize(slots);
    }
    char* Slot(uint32_t k) { return m_slots[k].data(); }

    /// The space of the calling thread, for contexts that name none.
    static StyleScratch& OfThisThread();

private:
    std::vector<std::array<char, kTextBytes>> m_slots;
};

}  // namespace zqstyle
