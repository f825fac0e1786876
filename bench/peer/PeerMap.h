// The same features drawn by Mapnik with its AGG renderer.
#pragma once

#include <memory>
#include <string>

#include "PeerStyle.h"

namespace zqbench {

/// A Mapnik map from a PeerStyle: the generated XML loaded as its style,
/// one memory datasource per source layer holding copies of the decoded
/// features (in degrees, as the engine receives them) with their look and
/// text attributes, and an RGBA image of the screen's size. The map and the
/// engine share the spatial reference (plain longitude and latitude) and
/// the view's rectangle, with the aspect left as given, so both draw the
/// same pixels of the same ground.
class PeerMap {
public:
    /// Registers the fonts once per process (DejaVu, Thai, CJK); throws
    /// std::runtime_error when Mapnik refuses the style.
    PeerMap(const PeerStyle& style, int width, int height);
    ~PeerMap();
    PeerMap(const PeerMap&) = delete;
    PeerMap& operator=(const PeerMap&) = delete;

    /// Draws the view whose top-left and bottom-right screen corners are
    /// at these degrees (labels placed afresh, as every Mapnik frame does).
    void Draw(double west, double north, double east, double south);
    /// Writes the last picture as PNG.
    void Save(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zqbench
