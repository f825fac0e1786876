#include "SdlScreen.h"

#include <SDL.h>
#include <cstdlib>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

const char* SdlScreen::NoDisplay() { return "no display: run under a desktop or Xvfb, or use --fbdev"; }

SdlScreen::SdlScreen(int width, int height, int zoomPixels, const std::string& title)
    : m_width(width), m_height(height) {
    // Without a desktop SDL would go on to try a console video driver and
    // take over the terminal's display; a window needs X11 or Wayland.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // One non-empty variable is enough; a variable set to an empty string counts as unset.
    // SDL_VIDEODRIVER lets the user name a driver without either desktop.
    if (!(display && *display) && !(wayland && *wayland) && !(driver && *driver))
        throw ZqmapError(ZqmapError::Usage, std::string("zqmap view: ") + NoDisplay());
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw ZqmapError(ZqmapError::Usage, std::string("zqmap view: ") + NoDisplay() + " (" + SDL_GetError() + ")");
    // SDL reads this hint when a texture is created, so it has to be set before
    // SDL_CreateTexture().
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * zoomPixels,
                                height * zoomPixels, 0);
    // Each step runs only if the previous one succeeded, so the single test of m_texture below
    // catches a failure of any of the three.
    if (m_window) m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer) {
        // Makes SDL scale drawing up and mouse events down by the same factor: with zoomPixels 3,
        // a 240-pixel picture fills a 720-pixel window and an event at window x 300 arrives as
        // 100.
        SDL_RenderSetLogicalSize(m_renderer, width, height);
        // Cairo's ARGB32 is native 32-bit words: SDL's ARGB8888.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!m_texture) {
        // Copied before Close(), whose SDL calls may replace the error text.
        const std::string reason = SDL_GetError();
        Close();
        throw ZqmapError(ZqmapError::Usage, std::string("zqmap view: ") + NoDisplay() + " (" + reason + ")");
    }
}

SdlScreen::~SdlScreen() { Close(); }

// Runs from the destructor and from a failed constructor. m_closed makes SDL_Quit() happen once,
// yet still lets it happen when not even the window was created.
void SdlScreen::Close() {
    if (!m_window && !m_renderer && !m_texture && m_closed) return;
    m_closed = true;
    // The texture belongs to the renderer and the renderer to the window, hence this order.
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    SDL_Quit();
}

void SdlScreen::Present(const ZQ_Common::CGraphics& picture) {
    // The texture has a fixed size and the upload reads a full texture's worth of rows, so a
    // picture of another size is ignored.
    if (picture.Width() != m_width || picture.Height() != m_height) return;
    // The picture's stride is passed as the pitch because its rows may be longer than width × 4
    // bytes.
    SDL_UpdateTexture(m_texture, nullptr, picture.Data(), picture.Stride());
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

// SDL_GetMouseState gives window pixels; events come in picture pixels already.
void SdlScreen::PointerPosition(int windowX, int windowY, int& x, int& y) const {
    float lx = 0, ly = 0;
    // At zoomPixels 3, window position (301, 50) becomes about (100.3, 16.7), which the casts cut
    // to (100, 16).
    SDL_RenderWindowToLogical(m_renderer, windowX, windowY, &lx, &ly);
    x = static_cast<int>(lx);
    y = static_cast<int>(ly);
}

// Takes events off the queue until one has a meaning for the map. A `break` below leaves only the
// switch, so the loop moves on to the next SDL event. When false is returned, `event` may hold
// leftovers and must not be used.
bool SdlScreen::Poll(InputEvent& event) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        event = InputEvent();
        switch (e.type) {
            case SDL_QUIT: event.kind = InputEvent::Quit; return true;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    event.kind = InputEvent::Quit;
                    return true;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    event.kind = InputEvent::Expose;
                    return true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Press : InputEvent::Release;
                // The renderer's logical size has already put mouse events into picture pixels.
                event.x = e.button.x;
                event.y = e.button.y;
                return true;
            case SDL_MOUSEMOTION:
                event.kind = InputEvent::Motion;
                event.x = e.motion.x;
                event.y = e.motion.y;
                return true;
            case SDL_MOUSEWHEEL: {
                // Purely horizontal scrolling has no counterpart in InputEvent.
                if (e.wheel.y == 0) break;
                event.kind = InputEvent::Wheel;
                // A flipped direction reports the opposite sign, so it is negated to keep positive
                // meaning away from the user.
                event.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                // The position is asked for separately and arrives in window pixels, unlike that
                // of the button and motion events.
                int wx = 0, wy = 0;
                SDL_GetMouseState(&wx, &wy);
                PointerPosition(wx, wy, event.x, event.y);
                return true;
            }
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                event.kind = InputEvent::Key;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                PointerPosition(mx, my, event.x, event.y);
                // SDL's letter keycodes are consecutive, so the distance from SDLK_a picks the
                // letter: SDLK_c with shift gives 'A' + 2, 'C'. Caps Lock has no effect. Equals
                // counts as plus so that zooming needs no shift, and Escape becomes 'q'. Other
                // keys are dropped.
                if (k >= SDLK_a && k <= SDLK_z)
                    event.key = shift ? 'A' + (k - SDLK_a) : 'a' + (k - SDLK_a);
                else if (k == SDLK_PLUS || k == SDLK_KP_PLUS || k == SDLK_EQUALS)
                    event.key = '+';
                else if (k == SDLK_MINUS || k == SDLK_KP_MINUS)
                    event.key = '-';
                else if (k == SDLK_LEFT)
                    event.key = InputEvent::KeyLeft;
                else if (k == SDLK_RIGHT)
                    event.key = InputEvent::KeyRight;
                else if (k == SDLK_UP)
                    event.key = InputEvent::KeyUp;
                else if (k == SDLK_DOWN)
                    event.key = InputEvent::KeyDown;
                else if (k == SDLK_PAGEUP)
                    event.key = InputEvent::KeyPageUp;
                else if (k == SDLK_PAGEDOWN)
                    event.key = InputEvent::KeyPageDown;
                else if (k == SDLK_ESCAPE)
                    event.key = 'q';
                else
                    break;
                return true;
            }
            default: break;
        }
    }
    return false;
}

// With a null event SDL leaves what arrived in the queue, where Poll() picks it up.
void SdlScreen::Wait(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

}  // namespace zqmap
