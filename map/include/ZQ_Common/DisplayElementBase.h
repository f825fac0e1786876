// The base class of everything drawn on the map.
#pragma once

#include "ZQMapExport.h"
#include "ZQRect.h"

namespace ZQ_Common {

class CZQMapRender;

/// A host derives its map features from this class and draws them in
/// Render through the renderer it is given. The map object keeps only
/// pointers: elements belong to the host, which destroys them after taking
/// them out of every map.
class ZQ_MAP_API CZQDisplayElementBase {
public:
    /// Visible.
    CZQDisplayElementBase();
    CZQDisplayElementBase(const CZQDisplayElementBase& other);
    CZQDisplayElementBase& operator=(const CZQDisplayElementBase& other);
    virtual ~CZQDisplayElementBase();

    /// Called once per occurrence in the map's sequence in every frame, under
    /// the map's lock, with the current renderer (already bound, transformed
    /// and told the scroll) and a null rect. The map does not look at
    /// Visible(): an element that honours it tests it here. The base draws nothing.
    virtual void Render(CZQMapRender* render, CZQRect* rect);

    bool Visible() const;
    void Visible(bool visible);

protected:
    bool m_visible;
};

}  // namespace ZQ_Common
