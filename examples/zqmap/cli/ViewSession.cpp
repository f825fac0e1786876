#include "ViewSession.h"

#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "CommandSupport.h"
#include "RouteFinder.h"
#include "device/DrawCallCounter.h"
#include "output/FrameWriter.h"

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQPointDouble;

namespace {

/// Metres per second of the drive along the route.
const double kDriveSpeed = 40.0;
/// Pixels a press may move and still count as a click.
const int kClickSlop = 3;
/// What the top-down renderer draws anew beside an exposed strip.
const int kBand = 10;

}  // namespace

ViewSession::ViewSession(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
                         const ViewSettings& start, int width, int height, const Options& options, std::ostream& out,
                         std::ostream& err)
    : m_sources(sources),
      m_credit(sources.Credit()),
      m_lang(lang),
      m_map(static_cast<unsigned>(width), static_cast<unsigned>(height)),
      m_width(width),
      m_height(height),
      m_options(options),
      m_out(out),
      m_err(err),
      m_route(options.route),
      m_camera(m_map, start),
      m_pointerX(width / 2),
      m_pointerY(height / 2) {
    m_styleNames.push_back(style.File());
    m_styleDocs.push_back(&style);
    for (const std::string& other : m_options.styles) {
        m_styleNames.push_back(other);
        m_styleDocs.push_back(nullptr);
    }
    if (!m_options.route.empty()) m_routeLength = RouteFinder::LengthMetres(m_options.route);
    Show(style);
}

void ViewSession::Show(const zqstyle::StyleDocument& style) {
    if (m_scene) {
        m_map.RemoveMapDisplayElement(&m_route);
        m_scene->Remove(m_map);
    }
    m_scene.reset(new MapScene(m_sources, style, m_lang));
    m_scene->SubPixel(m_options.subPixel);
    // Labels keep clear of the attribution in full frames, as in the pictures zqmap writes.
    m_scene->KeepClear(FrameWriter::AttributionBox(m_width, m_height, m_credit));
    m_scene->Install(m_map);
    if (!m_options.route.empty()) RouteElement::Install(m_map, *m_scene, m_route);
    m_blank.Reset();
    m_checkBlank = true;
}

void ViewSession::NextStyle() {
    // Starts one past the current style and stops before coming round to it. With three styles and
    // m_style 2 it tries 0, then 1.
    for (size_t tries = 1; tries < m_styleNames.size(); ++tries) {
        const size_t k = (m_style + tries) % m_styleNames.size();
        if (!m_styleDocs[k]) {
            try {
                // A deque does not move its elements on push_back, so the pointers already in
                // m_styleDocs stay valid as more styles load.
                m_loaded.push_back(zqstyle::StyleDocument::Load(m_styleNames[k], MapScene::StyleOptions()));
                m_styleDocs[k] = &m_loaded.back();
            } catch (const zqstyle::StyleError& e) {
                m_out << "style: " << e.what() << "; skipped\n" << std::flush;
                // The entry stays null, so a later press of the key tries this file again.
                continue;
            }
        }
        // Set only once the document is at hand: if all the others fail, the current style and its
        // scene stay as they are.
        m_style = k;
        Show(*m_styleDocs[k]);
        m_camera.Redraw();
        m_out << "style: " << m_styleDocs[k]->Name() << " (" << m_styleNames[k] << ")\n" << std::flush;
        return;
    }
    m_out << "style: no other style to show\n" << std::flush;
}

ViewSession::~ViewSession() {
    // The route element is declared after the map and so is destroyed before it; it has to come
    // off the map while both still exist.
    m_map.RemoveMapDisplayElement(&m_route);
    m_scene->Remove(m_map);
}

int ViewSession::Run(Screen& screen) {
    while (!m_quit) {
        InputEvent e;
        bool input = false;
        while (!m_quit && screen.Poll(e)) {
            input = true;
            Handle(e);
            if (e.kind == InputEvent::Sync) break;
        }
        if (m_quit) break;
        if (m_driving) Drive();
        if (m_loading && !m_camera.Pending() && Queued() == 0) {
            // The loader caught up with the view: show what it brought.
            m_loading = false;
            m_camera.Redraw();
        }
        if (m_camera.Pending()) DrawFrame();
        if (m_marked && Clock::now() >= m_markUntil) {
            m_marked = false;
            m_present = true;
        }
        if (m_present) {
            CGraphics picture;
            Compose(picture);
            screen.Present(picture);
            m_present = false;
        }
        if (screen.Finished()) break;
        if (!input && !m_driving && !m_camera.Pending()) screen.Wait(m_marked || m_loading ? 20 : 200);
    }
    const ViewSettings v = m_camera.Current();
    std::ostringstream s;
    s << std::setprecision(17) << "--center " << v.center.x << "," << v.center.y << " --scale " << v.scale;
    if (v.rotation != 0) s << " --rotate " << v.rotation;
    if (v.perspective) s << " --3d --tilt " << v.tilt;
    if (m_options.subPixel) s << " --sub-pixel";
    m_out << "view: " << m_frames << " frames; last view " << Describe(v) << "\n"
          << "view: render it with: zqmap render " << s.str() << " --size " << m_width << "x" << m_height << "\n";
    return 0;
}

void ViewSession::Handle(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Press:
            m_down = true;
            m_dragged = false;
            m_lastX = m_pressX = m_pointerX = e.x;
            m_lastY = m_pressY = m_pointerY = e.y;
            break;
        case InputEvent::Motion:
            m_pointerX = e.x;
            m_pointerY = e.y;
            if (!m_down) break;
            // In 64 bits: a recording may hold any position, up to the int range's ends.
            if (std::llabs(static_cast<long long>(e.x) - m_pressX) > kClickSlop ||
                std::llabs(static_cast<long long>(e.y) - m_pressY) > kClickSlop)
                m_dragged = true;
            if (m_dragged) {
                StopDriving();
                m_camera.Drag(m_lastX, m_lastY, e.x, e.y);
                m_lastX = e.x;
                m_lastY = e.y;
            }
            break;
        case InputEvent::Release:
            if (!m_down) break;
            m_down = false;
            if (m_dragged) {
                m_camera.Drag(m_lastX, m_lastY, e.x, e.y);
                m_camera.EndDrag();
            } else {
                Click(e.x, e.y);
            }
            break;
        case InputEvent::Wheel: m_camera.ZoomAbout(e.x, e.y, std::pow(2.0, 0.5 * e.wheel)); break;
        case InputEvent::Key: HandleKey(e); break;
        case InputEvent::Expose: m_present = true; break;
        case InputEvent::Quit: m_quit = true; break;
        case InputEvent::Sync: break;
    }
}

void ViewSession::HandleKey(const InputEvent& e) {
    // Zoom keys work about the pointer's last place (the middle until it moves).
    const int x = m_pointerX, y = m_pointerY;
    // Moving the view by hand ends a drive (zoom and tilt go on following it).
    if (std::string("rRnt").find(static_cast<char>(e.key)) != std::string::npos ||
        (e.key >= InputEvent::KeyLeft && e.key <= InputEvent::KeyDown))
        StopDriving();
    switch (e.key) {
        case 'q': m_quit = true; break;
        case '+': m_camera.ZoomAbout(x, y, 2.0); break;
        case '-': m_camera.ZoomAbout(x, y, 0.5); break;
        case 'r': m_camera.Turn(15); break;
        case 'R': m_camera.Turn(-15); break;
        case 'n': m_camera.NorthUp(); break;
        case 't': m_camera.Perspective(!m_camera.Perspective()); break;
        case InputEvent::KeyPageUp: m_camera.Tilt(5); break;
        case InputEvent::KeyPageDown: m_camera.Tilt(-5); break;
        // An arrow moves the view that way: the map slides the other way.
        case InputEvent::KeyLeft: m_camera.Drag(m_width / 2, m_height / 2, m_width / 2 + 8, m_height / 2); break;
        // The drag starts at the middle of the window and goes 8 pixels left, so ground further
        // right comes into view.
        case InputEvent::KeyRight: m_camera.Drag(m_width / 2, m_height / 2, m_width / 2 - 8, m_height / 2); break;
        case InputEvent::KeyUp: m_camera.Drag(m_width / 2, m_height / 2, m_width / 2, m_height / 2 + 8); break;
        case InputEvent::KeyDown: m_camera.Drag(m_width / 2, m_height / 2, m_width / 2, m_height / 2 - 8); break;
        case 'h':
            m_headsUp = !m_headsUp;
            m_present = true;
            break;
        case 'o':
            m_overlay = !m_overlay;
            m_present = true;
            break;
        case 's': NextStyle(); break;
        case 'd':
            if (m_options.route.empty()) {
                m_out << "drive: no route to drive along (give --route FILE)\n" << std::flush;
                break;
            }
            if (m_driving) {
                StopDriving();
                break;
            }
            m_driving = true;
            // After an arrival m_driven equals the route's length, and the drive starts over;
            // after a stop on the way it goes on from where it was.
            if (m_driven >= m_routeLength) m_driven = 0;
            // Without a fresh tick the first step would also count the time since the last drive.
            m_driveTick = Clock::now();
            m_out << "drive: along the route\n" << std::flush;
            Drive();
            break;
        default: break;
    }
}

void ViewSession::Click(int x, int y) {
    CZQPointDouble g;
    const bool perspective = m_camera.Tilted();
    ZQ_Common::CZQMapCamera::NoGround why;
    if (!m_camera.ScreenToGeo(x, y, g, why)) {
        const bool horizon = why == ZQ_Common::CZQMapCamera::NoGround::AboveHorizon;
        m_out << "point: " << x << "," << y
              << (horizon ? " lies above the horizon" : " lies in the sky, above the ground drawn") << "\n"
              << std::flush;
        return;
    }
    m_out << std::fixed << std::setprecision(6) << "point: " << g.x << "," << g.y << " (at " << x << "," << y
          << (perspective ? ", through the inverse perspective projection" : "") << ")\n"
          << std::defaultfloat << std::flush;
    m_marked = true;
    m_mark = g;
    m_markUntil = Clock::now() + std::chrono::seconds(1);
    m_present = true;
}

void ViewSession::StopDriving() {
    // Called for every manual move, so it must stay silent when no drive is under way.
    if (!m_driving) return;
    m_driving = false;
    m_out << "drive: stopped\n" << std::flush;
}

void ViewSession::Drive() {
    const Clock::time_point now = Clock::now();
    // Caps a step at 0.1 s, which is 4 m at 40 m/s. After a frame that took half a second the
    // vehicle therefore goes 4 m on and does not leap 20 m.
    const double dt = std::min(0.1, std::chrono::duration<double>(now - m_driveTick).count());
    m_driveTick = now;
    // Clamped to the route's end, which makes the arrival test below hold exactly.
    m_driven = std::min(m_routeLength, m_driven + kDriveSpeed * dt);
    CZQPointDouble at;
    double bearing;
    RouteFinder::At(m_options.route, m_driven, 60.0, at, bearing);
    // The vehicle and the camera get the same point and bearing, so the marker and the view that
    // follows it agree in the frame drawn next.
    m_route.SetVehicle(at, bearing);
    m_camera.Follow(at, bearing);
    if (m_driven >= m_routeLength) {
        m_driving = false;
        m_out << "drive: arrived at the route's end\n" << std::flush;
    }
}

void ViewSession::DrawFrame() {
    const bool first = m_frames == 0;
    if (first) {
        LoadView(m_map, m_sources, m_err);
    } else if (m_options.waitForTiles) {
        // The view's transform is current but for a waiting scroll, which the
        // prefetch ring around it covers; a rebuild here would undo the scroll.
        for (const StyleSources::Entry& e : m_sources.Entries()) {
            e.store->Request(m_map.MapView(), m_map.Render3D());
            e.store->WaitIdle();
        }
        PrintStoreWarnings();
    }
    DrawCallCounter::Reset();
    const Clock::time_point t0 = Clock::now();
    m_camera.Draw(m_scene->Background(m_map));
    const Clock::time_point t1 = Clock::now();
    // What the renderer was told to draw: the frame's scroll, (0, 0) for a full frame.
    const tagPOINT move = m_map.MapRender()->MoveDirection();
    const int dx = move.x, dy = move.y;
    m_frameCalls = DrawCallCounter::Count();
    PrintStoreWarnings();
    // A tile that came late over ground already on screen needs a full frame.
    for (const StyleSources::Entry& e : m_sources.Entries())
        if (e.store->NeedsFullFrame()) m_camera.Redraw();
    m_loading = !m_options.waitForTiles && Queued() > 0;
    if (m_checkBlank && !m_loading) {
        m_blank.Check(*m_sources.Primary(), m_scene->Style(), m_err);
        m_checkBlank = false;
    }
    m_frameMs = Milliseconds(t1 - t0);
    // The map draws in full in perspective and after a change, whatever the scroll.
    m_frameFull = (dx == 0 && dy == 0) || m_map.Render3D();
    m_frameDx = m_frameFull ? 0 : dx;
    m_frameDy = m_frameFull ? 0 : dy;
    ++m_frames;
    m_recent.push_back(t1);
    while (!m_recent.empty() && t1 - m_recent.front() > std::chrono::seconds(1)) m_recent.pop_front();
    m_present = true;
    if (m_options.report)
        m_out << std::fixed << std::setprecision(2) << "frame " << m_frames << ": "
              << (m_frameFull ? "full" : "scrolled") << " " << m_frameDx << "," << m_frameDy << " " << m_frameMs
              << " ms " << m_frameCalls << " calls\n"
              << std::defaultfloat << std::flush;
}

size_t ViewSession::Queued() const {
    size_t n = 0;
    for (const StyleSources::Entry& e : m_sources.Entries()) n += e.store->GetStats().queued;
    return n;
}

void ViewSession::PrintStoreWarnings() {
    for (const StyleSources::Entry& e : m_sources.Entries()) PrintWarnings(*e.store, m_err);
}

void ViewSession::Compose(CGraphics& picture) {
    const CGraphics* frame = m_map.GetGraphics();
    if (frame) picture = *frame;
    if (picture.Width() <= 0) return;
    FrameWriter::Attribute(picture, m_credit);
    // The tint goes over the heads-up line: a strip along the top stays visible.
    if (m_headsUp) HeadsUp(picture);
    if (m_overlay) Tint(picture);
    if (m_marked) Mark(picture);
    if (m_options.rgb565) {
        // What a 16-bit panel shows: the frame through RGB565 and back.
        const int w = picture.Width(), h = picture.Height();
        std::vector<uint16_t> panel(static_cast<size_t>(w) * h);
        picture.ToRGB565(panel.data(), w * 2);
        unsigned char* data = picture.Data();
        for (int y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * picture.Stride());
            for (int x = 0; x < w; ++x) {
                const uint16_t p = panel[static_cast<size_t>(y) * w + x];
                const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                row[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
        picture.MarkDirty();
    }
}

void ViewSession::Tint(CGraphics& picture) {
    // The parts the last frame drew anew: all of it after a full frame, else
    // the exposed strips with the band beside them.
    const unsigned long tint = 0x9FFF00C8;  // magenta, a little over a third opaque
    // Clips to the window and drops what is empty, so the callers below can pass strips that reach
    // past an edge.
    auto fill = [&](int left, int top, int right, int bottom) {
        left = std::max(0, left);
        top = std::max(0, top);
        right = std::min(m_width, right);
        bottom = std::min(m_height, bottom);
        if (left >= right || top >= bottom) return;
        tagPOINT r[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        picture.Polygon(r, 4, tint);
    };
    if (m_frameFull) {
        fill(0, 0, m_width, m_height);
        return;
    }
    // A positive scroll moves the picture right and exposes its left edge. At width 800, a scroll
    // of 8 tints columns 0 to 18 and one of -8 tints 782 to 800.
    if (m_frameDx > 0) fill(0, 0, m_frameDx + kBand, m_height);
    if (m_frameDx < 0) fill(m_width + m_frameDx - kBand, 0, m_width, m_height);
    // Rows, without the corner a column strip already tinted.
    const int left = m_frameDx > 0 ? m_frameDx + kBand : 0;
    // The tint is translucent, so a corner filled twice would look darker. With a scroll of 8,8
    // the row strip starts at column 18, where the column strip ends.
    const int right = m_frameDx < 0 ? m_width + m_frameDx - kBand : m_width;
    if (m_frameDy > 0) fill(left, 0, right, m_frameDy + kBand);
    if (m_frameDy < 0) fill(left, m_height + m_frameDy - kBand, right, m_height);
}

void ViewSession::Mark(CGraphics& picture) {
    int x, y;
    // A marked point that has no place on the screen in the current view is left out.
    if (!m_camera.GeoToScreen(m_mark, x, y)) return;
    const unsigned long red = 0xD7263D;
    picture.DrawLine(ZQ_Common::CZQPoint(x - 9, y), ZQ_Common::CZQPoint(x + 9, y), 3, red);
    picture.DrawLine(ZQ_Common::CZQPoint(x, y - 9), ZQ_Common::CZQPoint(x, y + 9), 3, red);
    tagPOINT ring[8];
    for (int k = 0; k < 8; ++k) {
        // Eight corners, 45 degrees apart, stand in for a circle of radius 6; the corner at 45
        // degrees lies 4 pixels off on both axes, 4.24 rounded.
        const double a = k * 3.14159265358979323846 / 4;
        ring[k] = tagPOINT{x + static_cast<int>(std::lround(6 * std::cos(a))),
                           y + static_cast<int>(std::lround(6 * std::sin(a)))};
    }
    picture.Polygon(ring, 8, 0x80D7263D);
}

void ViewSession::HeadsUp(CGraphics& picture) {
    std::ostringstream s;
    const Clock::time_point now = Clock::now();
    size_t fps = 0;
    // Old times are dropped only when a frame is drawn, so they are checked against the present
    // here. A picture composed after a long pause then shows 0 fps and not the old rate.
    for (const Clock::time_point& t : m_recent)
        if (now - t <= std::chrono::seconds(1)) ++fps;
    s << std::fixed << std::setprecision(1) << m_frameMs << " ms  "
      << (m_frameFull ? std::string("full") : "scrolled " + std::to_string(m_frameDx) + "," + std::to_string(m_frameDy))
      << "  " << fps << " fps  " << m_frameCalls << " drawing calls";
    const std::string text = s.str();
    // Widening byte by byte is enough because the text holds only ASCII digits, signs and words.
    const std::wstring wide(text.begin(), text.end());
    ZQ_Common::CZQFont font("DejaVu Sans Mono", 12, 0xFFFFFF);
    const int h = 18;
    tagPOINT bar[4] = {{0, 0}, {m_width, 0}, {m_width, h}, {0, h}};
    picture.Polygon(bar, 4, 0x50000000);
    ZQ_Common::CZQRect box(4, 0, m_width - 1, h - 1);
    picture.TextOut(&font, &box, wide.c_str(), ALIGN_LEFT_MIDDLE);
}

}  // namespace zqmap
