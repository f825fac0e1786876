#include "SuiteRenderer.h"

#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/StyleSources.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqsuite {

namespace {

/// The colour the frame starts from: the style's first background layer
/// with its opacity, else (or under a pattern) transparent, as the
/// reference starts from.
unsigned long ClearColour(const zqstyle::StyleDocument& style, double zoom) {
    const zqstyle::StyleContext c(zoom);
    for (const zqstyle::StyleLayer& l : style.Layers()) {
        if (l.type != zqstyle::StyleLayer::Background || !l.VisibleAt(zoom)) continue;
        // A pattern takes the colour's place: the layer's element draws it over nothing.
        if (l.Set(zqstyle::StyleProperty::BackgroundPattern)) return 0xFF000000;
        const zqstyle::StyleColour colour =
            l.Get(zqstyle::StyleProperty::BackgroundColor).Colour(c, nullptr, zqstyle::StyleColour());
        return colour.ToZQ(l.Get(zqstyle::StyleProperty::BackgroundOpacity).Number(c, nullptr, 1));
    }
    return 0xFF000000;
}

}  // namespace

bool SuiteRenderer::Render(const SuiteTest& test, PixelMatch::Image& picture, std::vector<std::string>& warnings,
                           std::string& error) const {
    try {
        const zqstyle::StyleDocument style =
            zqstyle::StyleDocument::Load(test.folder + "/style.json", zqmap::MapScene::StyleOptions());
        for (const std::string& w : style.Warnings()) warnings.push_back(w);
        zqmap::StyleSources::Settings settings;
        settings.localRoot = m_suite;
        // Everything loads when the frame waits for it: one thread, the same order every run.
        settings.store.loaderThread = false;
        zqmap::StyleSources sources(style, settings);
        zqmap::MapScene scene(sources, style, "local");
        // The references place everything exactly, not on whole pixels.
        scene.SubPixel(true);
        for (const std::string& w : scene.Warnings()) warnings.push_back(w);
        ZQ_Common::CZQMapObject map(static_cast<unsigned>(test.width), static_cast<unsigned>(test.height));
        scene.Install(map);
        ZQ_Common::CZQMapCamera camera(map);
        // The style's centre in the middle of the picture, its bearing the
        // compass direction that points up (the camera's heading).
        camera.Focus(ZQ_Common::CZQPointDouble(test.width / 2, test.height / 2));
        const double scale = zqmap::WebMercator::ScaleForZoom(test.zoom + 1);
        camera.Scale(scale, zqmap::WebMercator::LatitudeScale(scale, test.lat));
        camera.Heading(test.bearing);
        camera.Center(ZQ_Common::CZQPointDouble(test.lon, test.lat));
        map.Update(0, 0);
        for (const zqmap::StyleSources::Entry& e : sources.Entries()) {
            e.store->Request(map.MapView(), false, false);
            e.store->WaitIdle();
            for (const zqmap::TileEvent& t : e.store->TakeEvents())
                if (t.kind == zqmap::TileEvent::BrokenTile || t.kind == zqmap::TileEvent::FeatureLost)
                    warnings.push_back(t.origin + ": " + t.problem);
            if (!e.store->Failure().empty()) warnings.push_back(e.store->Failure());
        }
        camera.Draw(ClearColour(style, test.zoom));
        const ZQ_Common::CGraphics* frame = map.GetGraphics();
        picture.width = test.width;
        picture.height = test.height;
        picture.rgba.assign(static_cast<size_t>(test.width) * test.height * 4, 255);
        if (frame) {
            const unsigned char* data = frame->Data();
            for (int y = 0; y < test.height; ++y) {
                const uint32_t* row =
                    reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * frame->Stride());
                for (int x = 0; x < test.width; ++x) {
                    const uint32_t p = row[x];
                    uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * test.width + x) * 4];
                    // The suite's pictures hold premultiplied colours as
                    // they are (what the reference read back from its
                    // framebuffer): the frame's own words, in RGBA order.
                    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((p >> (16 - 8 * c)) & 0xFF);
                    out[3] = static_cast<uint8_t>(p >> 24);
                }
            }
        }
        scene.Remove(map);
        return true;
    } catch (const zqstyle::StyleError& e) {
        error = e.what();
    } catch (const zqmap::ZqmapError& e) {
        error = e.what();
    }
    return false;
}

}  // namespace zqsuite
