// The base of the elements that place labels or symbols.
#pragma once

#include "LabelPlacer.h"
#include "MapLayerElement.h"

namespace zqmap {

/// A display element whose labels take part in the scene's collision-free
/// placement. The scene calls PlaceLabels on every label element, in a
/// fixed priority order, whenever the view's scale or rotation changes;
/// each element offers its features in its own fixed order and keeps the
/// ones the placer accepts. Render then draws only those.
class LabelElement : public MapLayerElement {
public:
    virtual void PlaceLabels(LabelPlacer& placer, double zoom) = 0;
};

}  // namespace zqmap
