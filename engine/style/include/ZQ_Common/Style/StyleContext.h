// Where an expression is evaluated: the zoom and anything else per frame.
#pragma once

#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

class StyleScratch;

/// The evaluation context of expressions. `zoom` is the style's zoom (the
/// zoom of 512-pixel tiles: a host with 256-pixel zoom levels passes its
/// own zoom − 1). A host that varies the zoom over the picture (the
/// perspective view's far part shows a smaller scale) evaluates a layer
/// once per band with that band's zoom: StyleLayer::Visible and the
/// expressions' ZoomDependent() say whether a band needs its own pass.
/// `scratch` is the evaluator's space for the text expressions make
/// (StyleScratch); without one, the calling thread's own is used.
struct ZQ_STYLE_API StyleContext {
    double zoom = 0;
    StyleScratch* scratch = nullptr;

    StyleContext() = default;
    explicit StyleContext(double z, StyleScratch* s = nullptr) : zoom(z), scratch(s) {}
};

}  // namespace zqstyle
