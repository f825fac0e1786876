// One thread draws frames while others switch the renderer, move elements
// to the top and release and recreate the surfaces. Every frame must see one
// consistent state: each element once, one mode, the renderer of that mode,
// and a picture that is wholly the top element's.
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

constexpr int W = 24;
constexpr int H = 16;

unsigned long ColourOf(int id, bool tilted) {
    return 0x100000ul * static_cast<unsigned long>(id + 1) + (tilted ? 0x80 : 0);
}

// Paints the whole surface in a colour that names the element and the mode
// it was drawn in, and logs what it saw. Only the drawing thread renders, so
// the log needs no lock of its own.
class SolidElement : public CZQDisplayElementBase {
public:
    struct Seen {
        int id;
        bool mode3D;
        bool tiltedRenderer;
    };

    SolidElement(int id, std::vector<Seen>* log)
        : m_id(id), m_log(log), m_flat(W, H, ColourOf(id, false)), m_tilted(W, H, ColourOf(id, true)) {}

    void Render(CZQMapRender* render, CZQRect*) override {
        const bool mode = render->Mode3D();
        m_log->push_back(Seen{m_id, mode, dynamic_cast<CZQMapRender3D*>(render) != nullptr});
        CZQRect dest(0, 0, W - 1, H - 1);
        render->DrawImage(&dest, mode ? &m_tilted : &m_flat, nullptr);
    }

private:
    int m_id;
    std::vector<Seen>* m_log;
    CPixelBuffer m_flat;
    CPixelBuffer m_tilted;
};

// "" when the logged frame is consistent, else what is wrong with it.
std::string CheckLog(const std::vector<SolidElement::Seen>& log, int elements) {
    if (log.empty()) return "";
    std::vector<int> count(elements, 0);
    std::ostringstream why;
    for (const SolidElement::Seen& s : log) {
        ++count[s.id];
        if (s.mode3D != log[0].mode3D) why << "modes mixed; ";
        if (s.mode3D != s.tiltedRenderer) why << "renderer does not match the mode; ";
    }
    for (int c : count)
        if (c != 1) why << "an element rendered " << c << " times; ";
    return why.str();
}

std::string CheckPicture(const CGraphics* g, unsigned long colour) {
    if (g->Width() != W || g->Height() != H) return "wrong size";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (g->GetPixel(x, y) != colour) {
                std::ostringstream why;
                why << "pixel (" << x << "," << y << ") " << std::hex << g->GetPixel(x, y) << " not " << colour;
                return why.str();
            }
    return "";
}

TEST(Concurrency, FramesStayWholeWhileOtherThreadsChangeTheMap) {
    constexpr int kElements = 3;
    constexpr int kFrames = 400;
    std::vector<SolidElement::Seen> log;
    std::vector<SolidElement*> elements;
    CZQMapObject map(W, H);
    for (int i = 0; i < kElements; ++i) {
        elements.push_back(new SolidElement(i, &log));
        map.AddMapDisplayElement(elements.back());
    }

    // The map's lock covers Draw, ReleaseBuffer and CreateBuffer, so they may
    // overlap; but the surface GetGraphics() returns is destroyed by
    // ReleaseBuffer, so the test holds its own mutex while it draws and reads
    // a frame, and while it releases and recreates the surfaces.
    std::mutex frameRead;
    std::string failure;
    int framesChecked = 0;

    std::thread drawer([&] {
        for (int i = 0; i < kFrames && failure.empty(); ++i) {
            log.clear();
            map.Draw(0, 0, 0xFFFFFF);  // may overlap every other thread
            failure = CheckLog(log, kElements);
            if (!failure.empty()) break;

            std::lock_guard<std::mutex> hold(frameRead);
            log.clear();
            map.Draw(0, 0, 0xFFFFFF);
            failure = CheckLog(log, kElements);
            if (!failure.empty()) break;
            const CGraphics* g = map.GetGraphics();
            if (g == nullptr || log.empty()) {
                failure = "no frame while the surfaces exist";
                break;
            }
            failure = CheckPicture(g, ColourOf(log.back().id, log.back().mode3D));
            ++framesChecked;
        }
    });
    std::vector<std::thread> others;
    for (int t = 0; t < 2; ++t)
        others.emplace_back([&map, t] {
            for (int i = 0; i < 600; ++i) map.Render3D((i + t) % 2 == 0);
        });
    others.emplace_back([&map, &elements] {
        for (int i = 0; i < 1200; ++i) map.Above(elements[i % kElements], 1000);
    });
    others.emplace_back([&map, &frameRead] {
        for (int i = 0; i < 150; ++i) {
            std::lock_guard<std::mutex> hold(frameRead);
            map.ReleaseBuffer();
            std::this_thread::yield();  // an unguarded Draw may come in here
            map.CreateBuffer();
        }
    });
    drawer.join();
    for (std::thread& t : others) t.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(framesChecked, kFrames);

    // Settled: the last switch and the last move decide the frame.
    map.Render3D(false);
    map.Above(elements[1], 1000);
    log.clear();
    map.Draw(0, 0, 0xFFFFFF);
    EXPECT_EQ(CheckLog(log, kElements), "");
    ASSERT_NE(map.GetGraphics(), nullptr);
    EXPECT_EQ(CheckPicture(map.GetGraphics(), ColourOf(1, false)), "");
    for (SolidElement* e : elements) delete e;
}

}  // namespace
