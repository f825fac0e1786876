#include "ZQ_Common/Style/StyleOperator.h"

namespace zqstyle {

namespace {

const char* const kUnsupported[] = {
#define ZQ_STYLE_UNSUPPORTED(name) name,
#include "ZQ_Common/Style/StyleOperators.def"
};

}  // namespace

// Defined in the class's scope, so the table's words need no qualification.
const StyleOperator StyleOperator::kTable[] = {
#define ZQ_STYLE_OPERATOR(op, name, min, max, arguments, flags, evaluate) \
  {StyleOp::op, name, min, max, arguments, flags},
#include "ZQ_Common/Style/StyleOperators.def"
};

const StyleOperator& StyleOperator::Of(StyleOp op) { return kTable[static_cast<int>(op)]; }

const StyleOperator* StyleOperator::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const StyleOperator& o : kTable)
        if (name == o.name) return &o;
    return nullptr;
}

bool StyleOperator::Known(const std::string& name) {
    if (Find(name)) return true;
    for (const char* u : kUnsupported)
        if (name == u) return true;
    return false;
}

std::string StyleOperator::Arity() const {
    const auto count = [](uint32_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    if (min == max) return "takes " + count(min);
    if (max == Many) return "takes " + std::to_string(min) + " or more arguments";
    return "takes " + std::to_string(min) + " to " + count(max);
}

}  // namespace zqstyle
