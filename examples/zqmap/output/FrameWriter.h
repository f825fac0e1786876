// Finished frames as pictures: attribution, PNG files.
#pragma once

#include <string>

#include "ZQMap.h"

namespace zqmap {

/// Turns the map's last frame into a picture to keep. The frame is copied
/// first: the map object reuses its own surface as the source of the next
/// scroll, so nothing may be drawn into it. The copy carries the map data's
/// attribution, "© OpenStreetMap contributors", in the bottom-right corner.
class FrameWriter {
public:
    /// A copy of the map's last frame with the attribution.
    static ZQ_Common::CGraphics Compose(ZQ_Common::CZQMapObject& map);
    /// Draws the attribution into `picture`.
    static void Attribute(ZQ_Common::CGraphics& picture);
    /// The pixels the attribution covers in a picture of that size, for the
    /// scene to keep labels clear of (MapScene::KeepClear).
    static ZQ_Common::CZQRect AttributionBox(int width, int height);
    /// Writes a PNG, creating missing folders; throws ZqmapError (data) naming
    /// the file when it cannot be written.
    static void Save(const ZQ_Common::CGraphics& picture, const std::string& path);
    static const wchar_t* Attribution();
};

}  // namespace zqmap
