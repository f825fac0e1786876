#include "FrameWriter.h"

#include <algorithm>
#include <filesystem>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

using ZQ_Common::CGraphics;

CGraphics FrameWriter::Compose(ZQ_Common::CZQMapObject& map, const std::string& credit) {
    CGraphics* frame = map.GetGraphics();
    CGraphics picture;
    if (frame) picture = *frame;
    Attribute(picture, credit);
    return picture;
}

namespace {

ZQ_Common::CZQFont AttributionFont() { return ZQ_Common::CZQFont("DejaVu Sans", 11, 0x333333); }

ZQ_Common::CZQRect BoxFor(CGraphics& measure, int width, int height, const std::wstring& credit) {
    if (credit.empty()) return ZQ_Common::CZQRect(0, 0, -1, -1);
    ZQ_Common::CZQFont font = AttributionFont();
    int w = 0, h = 0;
    if (!measure.MeasureText(&font, credit.c_str(), w, h)) {
        w = 170;
        h = 14;
    }
    // A credit wider than the picture is cut at its left edge.
    w = std::min(w, width - 9);
    const int right = width - 1, bottom = height - 1;
    return ZQ_Common::CZQRect(right - w - 8, bottom - h - 3, right, bottom);
}

}  // namespace

ZQ_Common::CZQRect FrameWriter::AttributionBox(int width, int height, const std::string& credit) {
    if (credit.empty()) return ZQ_Common::CZQRect(0, 0, -1, -1);
    CGraphics measure;
    measure.Initialize(1, 1, 0xFFFFFF);
    return BoxFor(measure, width, height, ZQ_Common::CZQCommonFun::StrToWstr(credit, 0));
}

void FrameWriter::Attribute(CGraphics& picture, const std::string& credit) {
    if (picture.Width() <= 0 || credit.empty()) return;
    const std::wstring text = ZQ_Common::CZQCommonFun::StrToWstr(credit, 0);
    ZQ_Common::CZQFont font = AttributionFont();
    ZQ_Common::CZQRect box = BoxFor(picture, picture.Width(), picture.Height(), text);
    tagPOINT corners[4] = {
        {box.left, box.top}, {box.right + 1, box.top}, {box.right + 1, box.bottom + 1}, {box.left, box.bottom + 1}};
    // White at three quarters opacity: the map shows through a little.
    picture.Polygon(corners, 4, 0x40FFFFFF);
    picture.TextOut(&font, &box, text.c_str(), ALIGN_CENTER_MIDDLE);
}

void FrameWriter::Save(const CGraphics& picture, const std::string& path) {
    const std::filesystem::path p(path);
    std::error_code ec;
    // A bare file name has no parent, so ec stays clear and the check below passes.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) throw ZqmapError::AboutFile(p.parent_path().string(), "cannot create the folder (" + ec.message() + ")");
    if (!picture.SavePng(path)) throw ZqmapError::AboutFile(path, "cannot write the PNG file");
}

}  // namespace zqmap
