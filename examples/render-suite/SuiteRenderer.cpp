#include "SuiteRenderer.h"

#include "MapScene.h"
#include "StyleSources.h"
#include "ViewSettings.h"
#include "WebMercator.h"
#include "ZQMap.h"
#include "ZqmapError.h"

namespace zqsuite {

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
        for (const std::string& w : scene.Warnings()) warnings.push_back(w);
        ZQ_Common::CZQMapObject map(static_cast<unsigned>(test.width), static_cast<unsigned>(test.height));
        scene.Install(map);
        zqmap::ViewSettings v;
        v.center = ZQ_Common::CZQPointDouble(test.lon, test.lat);
        v.scale = zqmap::WebMercator::ScaleForZoom(test.zoom + 1);
        // The style's bearing turns the map counter-clockwise.
        v.rotation = -test.bearing;
        ZQ_Common::CZQMapCamera camera(map);
        v.Apply(camera);
        map.Update(0, 0);
        for (const zqmap::StyleSources::Entry& e : sources.Entries()) {
            e.store->Request(map.MapView(), false, false);
            e.store->WaitIdle();
            for (const std::string& w : e.store->TakeWarnings()) warnings.push_back(w);
            if (!e.store->Failure().empty()) warnings.push_back(e.store->Failure());
        }
        camera.Draw(scene.Background(camera.Map()));
        const ZQ_Common::CGraphics* frame = map.GetGraphics();
        picture.width = test.width;
        picture.height = test.height;
        picture.rgba.assign(static_cast<size_t>(test.width) * test.height * 4, 255);
        if (frame) {
            const unsigned char* data = frame->Data();
            for (int y = 0; y < test.height; ++y) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * frame->Stride());
                for (int x = 0; x < test.width; ++x) {
                    const uint32_t p = row[x];
                    uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * test.width + x) * 4];
                    const uint32_t a = p >> 24;
                    // Premultiplied ARGB to straight RGBA.
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t v8 = (p >> (16 - 8 * c)) & 0xFF;
                        out[c] = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (v8 * 255 + a / 2) / a) : 0);
                    }
                    out[3] = static_cast<uint8_t>(a);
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
