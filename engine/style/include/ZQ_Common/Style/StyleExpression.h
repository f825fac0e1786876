// A compiled expression of the style language: filters, property values,
// zoom functions.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ZQ_Common/Style/StyleContext.h"
#include "ZQ_Common/Style/StyleFeature.h"
#include "ZQ_Common/Style/StyleOperator.h"
#include "ZQ_Common/Style/StyleScratch.h"
#include "ZQ_Common/Style/StyleValue.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// One compiled expression: a flat list of operations, each naming its
/// arguments by index, built once when a style is loaded. Evaluation walks
/// it without parsing and allocates nothing: values are StyleValue views,
/// and the few operations that make text write it into the evaluator's
/// scratch space (StyleContext::scratch). The compiled form never changes
/// once built: copies share it, and any number of threads may evaluate it
/// at once, each with its own scratch space.
class ZQ_STYLE_API StyleExpression {
public:
    /// One operation. `first`/`count` select its arguments in `args`.
    struct Node {
        StyleOp op = StyleOp::Literal;
        uint32_t first = 0;
        uint32_t count = 0;
        /// Literal: the value. Get/Has: `key` names the property.
        StyleValue value;
        uint32_t key = 0;
        /// Interpolate: 1 for linear, else the exponential base.
        double base = 1;
        /// Index of this node's slot of scratch text, for operations that make text.
        uint32_t scratch = 0;
        bool zoom = false;
        bool feature = false;
    };
    /// The compiled form; filled by StyleCompiler.
    struct Program {
        std::vector<Node> nodes;
        std::vector<uint32_t> args;
        std::vector<std::string> keys;
        /// Owners of the text and arrays literal values point into; a list
        /// never moves what it holds, and an empty one allocates nothing (a
        /// deque takes a block at once: two a program, for every property
        /// every layer sets).
        std::list<std::string> texts;
        std::list<std::vector<StyleValue>> arrays;
        /// How many slots of scratch text an evaluation needs.
        uint32_t scratchSlots = 0;
        uint32_t root = 0;
    };

    /// An empty expression: IsEmpty() is true and every accessor gives its fallback.
    StyleExpression() = default;
    explicit StyleExpression(std::shared_ptr<const Program> program) : m_program(std::move(program)) {}
    /// A constant.
    static StyleExpression Constant(const StyleValue& v);

    bool IsEmpty() const { return !m_program; }
    /// True when the value depends on the zoom (evaluate once per frame, or per zoom band).
    bool ZoomDependent() const;
    /// True when the value depends on the feature (evaluate per feature).
    bool FeatureDependent() const;

    StyleValue Evaluate(const StyleContext& context, const StyleFeature* feature) const;
    /// Typed reads: the fallback when empty or of another type.
    double Number(const StyleContext& c, const StyleFeature* f, double fallback) const;
    StyleColour Colour(const StyleContext& c, const StyleFeature* f, const StyleColour& fallback) const;
    /// A filter's answer: only true is true (null, false and non-booleans are false).
    bool Test(const StyleContext& c, const StyleFeature* f) const;
    std::string Text(const StyleContext& c, const StyleFeature* f, const std::string& fallback) const;

private:
    std::shared_ptr<const Program> m_program;
};

}  // namespace zqstyle
