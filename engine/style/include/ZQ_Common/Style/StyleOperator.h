// The operators of the style language the engine compiles.
#pragma once

#include <cstdint>
#include <string>

#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// The operations an expression is compiled into (StyleOperators.def).
/// Legacy filters and the `{"stops": …}` zoom and property functions
/// compile into the same ones.
enum class StyleOp : unsigned char {
#define ZQ_STYLE_OPERATOR(op, ...) op,
#include "ZQ_Common/Style/StyleOperators.def"
};

/// One operator: its name, how many arguments it takes and how the
/// compiler reads them, and what its value may read.
class ZQ_STYLE_API StyleOperator {
public:
    enum Arguments { Values, Outputs, Numbers, Conditions, Custom };
    enum Flags { ReadsZoom = 1, ReadsFeature = 2, MakesText = 4 };
    static const uint32_t Many = UINT32_MAX;

    StyleOp op;
    const char* name;
    uint32_t min;
    uint32_t max;
    Arguments arguments;
    unsigned flags;

    static const StyleOperator& Of(StyleOp op);
    /// The operator of that name, or null.
    static const StyleOperator* Find(const std::string& name);
    /// True for every operator name of the style language, compiled or not.
    static bool Known(const std::string& name);
    /// "takes 2 arguments", "takes 1 or more arguments", …, for messages.
    std::string Arity() const;

private:
    static const StyleOperator kTable[];
};

}  // namespace zqstyle
