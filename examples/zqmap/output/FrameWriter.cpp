#include "FrameWriter.h"

#include <filesystem>

#include "ZqmapError.h"

namespace zqmap {

using ZQ_Common::CGraphics;

const wchar_t* FrameWriter::Attribution() { return L"\u00A9 OpenStreetMap contributors"; }

CGraphics FrameWriter::Compose(ZQ_Common::CZQMapObject& map) {
    CGraphics* frame = map.GetGraphics();
    CGraphics picture;
    if (frame) picture = *frame;
    Attribute(picture);
    return picture;
}

void FrameWriter::Attribute(CGraphics& picture) {
    if (picture.Width() <= 0) return;
    ZQ_Common::CZQFont font("DejaVu Sans", 11, 0x333333);
    int w = 0, h = 0;
    if (!picture.MeasureText(&font, Attribution(), w, h)) {
        w = 170;
        h = 14;
    }
    const int right = picture.Width() - 1, bottom = picture.Height() - 1;
    ZQ_Common::CZQRect box(right - w - 8, bottom - h - 3, right, bottom);
    tagPOINT corners[4] = {{box.left, box.top}, {box.right + 1, box.top}, {box.right + 1, box.bottom + 1},
                           {box.left, box.bottom + 1}};
    // White at three quarters opacity: the map shows through a little.
    picture.Polygon(corners, 4, 0x40FFFFFF);
    picture.TextOut(&font, &box, Attribution(), ALIGN_CENTER_MIDDLE);
}

void FrameWriter::Save(const CGraphics& picture, const std::string& path) {
    const std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) throw ZqmapError::AboutFile(p.parent_path().string(), "cannot create the folder (" + ec.message() + ")");
    if (!picture.SavePng(path)) throw ZqmapError::AboutFile(path, "cannot write the PNG file");
}

}  // namespace zqmap
