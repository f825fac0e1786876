// The map on a Linux framebuffer, or on a file standing in for one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EvdevInput.h"
#include "Screen.h"
#include "TerminalKeys.h"

namespace zqmap {

/// Writes each picture into a framebuffer in its pixel format and with its
/// stride, and reads input from an evdev device (or recording) and keys
/// from the terminal.
///
/// A character device (/dev/fbN) gives its geometry through the framebuffer
/// ioctls: the visible resolution, the line length in bytes, and the pixel
/// layout, of which RGB565 (16 bits, red at bit 11) and XRGB8888 (32 bits,
/// red at bit 16) are written; the picture goes to the top-left corner of
/// the visible area. Any other path is a regular file that stands in for
/// one (created when missing): its geometry is the one given, and every
/// frame is written at its start, `stride` bytes per row, the padding at
/// the end of a row left zero. A recorded input ends the session when it
/// has played through.
class FramebufferScreen : public Screen {
public:
    enum Format { RGB565, XRGB8888 };

    /// Opens the framebuffer; for a file, takes width × height, format and
    /// stride (0: rows packed). Throws ZqmapError (data) naming the path
    /// when it cannot be opened or its pixel format is not one of the two.
    FramebufferScreen(const std::string& path, int width, int height, Format format, int stride);
    ~FramebufferScreen() override;
    FramebufferScreen(const FramebufferScreen&) = delete;
    FramebufferScreen& operator=(const FramebufferScreen&) = delete;

    /// Reads touch or mouse input from `path` as well (see EvdevInput);
    /// true when it is a recording.
    bool OpenInput(const std::string& path);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Format PixelFormat() const { return m_format; }
    int Stride() const { return m_stride; }
    bool IsDevice() const { return m_device; }

    void Present(const ZQ_Common::CGraphics& picture) override;
    bool Poll(InputEvent& event) override;
    void Wait(int milliseconds) override;
    bool Finished() const override;

    /// One picture in the given layout: height rows of stride bytes.
    static void Convert(const ZQ_Common::CGraphics& picture, Format format, int stride, unsigned char* out);

private:
    std::string m_path;
    int m_fd = -1;
    bool m_device = false;
    int m_width = 0, m_height = 0, m_stride = 0;
    Format m_format = RGB565;
    void* m_mapBase = nullptr;
    unsigned char* m_mapped = nullptr;  // the visible area's first pixel
    size_t m_mappedSize = 0;
    std::vector<unsigned char> m_row;
    std::unique_ptr<EvdevInput> m_input;
    TerminalKeys m_keys;
};

}  // namespace zqmap
