// What a map scene's elements share, kept out of the scene's public header.
#pragma once

#include <string>

#include "DistanceDetail.h"
#include "LabelFit.h"
#include "LabelPlacer.h"
#include "SymbolSet.h"
#include "TileStyleFeature.h"
#include "ViewWindow.h"
#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

struct MapScene::Parts {
    explicit Parts(const std::string& lang) : adapter(lang) {}

    TileStyleFeature adapter;
    SymbolSet symbols;
    ViewWindow window;
    LabelPlacer worldLabels;
    LabelPlacer screenLabels;
    LabelFit labelFit;
    DistanceDetail detail;
};

// The elements read these per frame and per feature: inline, as they were
// when the parts lay in the scene itself.
inline zqstyle::StyleContext MapScene::Context() const { return ContextAt(StyleZoom(m_parts->window.Zoom())); }
inline TileStyleFeature& MapScene::Adapter() { return m_parts->adapter; }
inline const ViewWindow& MapScene::Window() const { return m_parts->window; }
inline LabelPlacer& MapScene::ScreenLabels() { return m_parts->screenLabels; }
inline LabelFit& MapScene::PathLabelFit() { return m_parts->labelFit; }
inline const DistanceDetail& MapScene::Detail() const { return m_parts->detail; }
inline zqstyle::StyleContext MapScene::ContextOf(const ZQ_Common::CZQRectDouble& box) const {
    return ContextAt(StyleZoom(m_parts->detail.ZoomOf(box)));
}

}  // namespace zqmap
