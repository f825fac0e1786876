// A desktop window standing in for the device's display.
#pragma once

#include <string>

#include "Screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zqmap {

/// An SDL2 window showing the map's picture, each pixel as a block of
/// `zoomPixels` × `zoomPixels` screen pixels (nearest neighbour, so the
/// panel's pixels stay visible). Mouse positions are given in the picture's
/// pixels. Keys: letters (shift gives capitals), + and − (also = and the
/// keypad's), arrows, Page Up and Page Down.
class SdlScreen : public Screen {
public:
    /// Throws ZqmapError (usage) "no display: …" when there is no display to
    /// open a window on.
    SdlScreen(int width, int height, int zoomPixels, const std::string& title);
    ~SdlScreen() override;
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    void Present(const ZQ_Common::CGraphics& picture) override;
    bool Poll(InputEvent& event) override;
    void Wait(int milliseconds) override;

    /// The message without a display.
    static const char* NoDisplay();

private:
    void PointerPosition(int windowX, int windowY, int& x, int& y) const;
    void Close();

    int m_width, m_height;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_closed = false;
};

}  // namespace zqmap
