// Finished frames as pictures: attribution, PNG files.
#pragma once

#include <string>

#include "ZQMap.h"

namespace zqmap {

/// Turns the map's last frame into a picture to keep. The frame is copied
/// first: the map object reuses its own surface as the source of the next
/// scroll, so nothing may be drawn into it. The copy carries the credit of
/// the map's data (its sources' attribution, UTF-8) in one box in the
/// bottom-right corner; an empty credit draws no box.
class FrameWriter {
public:
    /// A copy of the map's last frame with the credit.
    static ZQ_Common::CGraphics Compose(ZQ_Common::CZQMapObject& map, const std::string& credit);
    /// Draws the credit into `picture`.
    static void Attribute(ZQ_Common::CGraphics& picture, const std::string& credit);
    /// The pixels the credit covers in a picture of that size, for the
    /// scene to keep labels clear of (MapScene::KeepClear); empty for no credit.
    static ZQ_Common::CZQRect AttributionBox(int width, int height, const std::string& credit);
    /// Writes a PNG, creating missing folders; throws ZqmapError (data) naming
    /// the file when it cannot be written.
    static void Save(const ZQ_Common::CGraphics& picture, const std::string& path);
};

}  // namespace zqmap
