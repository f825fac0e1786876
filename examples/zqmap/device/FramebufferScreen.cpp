#include "FramebufferScreen.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

std::string Describe(const struct fb_var_screeninfo& v) {
    return std::to_string(v.bits_per_pixel) + " bits per pixel, red " + std::to_string(v.red.length) + " bits at " +
           std::to_string(v.red.offset) + ", green " + std::to_string(v.green.length) + " at " +
           std::to_string(v.green.offset) + ", blue " + std::to_string(v.blue.length) + " at " +
           std::to_string(v.blue.offset);
}

}  // namespace

FramebufferScreen::FramebufferScreen(const std::string& path, int width, int height, Format format, int stride)
    : m_path(path) {
    struct stat st {};
    // The type has to be known before opening, because it decides whether O_CREAT is passed. A
    // failed stat() counts as a missing file and leads to the regular-file path.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    m_device = exists && S_ISCHR(st.st_mode);
    if (exists && !m_device && !S_ISREG(st.st_mode))
        throw ZqmapError::AboutFile(path, "is neither a framebuffer device nor a regular file");
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (m_device ? 0 : O_CREAT), 0644);
    if (m_fd < 0)
        throw ZqmapError::AboutFile(path, std::string("cannot open the framebuffer: ") + std::strerror(errno));
    if (m_device) {
        struct fb_var_screeninfo var {};
        struct fb_fix_screeninfo fix {};
        if (::ioctl(m_fd, FBIOGET_VSCREENINFO, &var) != 0 || ::ioctl(m_fd, FBIOGET_FSCREENINFO, &fix) != 0) {
            // The error text is taken before close(), which may overwrite errno. The descriptor is
            // closed by hand on each failure here because a throwing constructor never reaches the
            // destructor.
            const std::string reason = std::strerror(errno);
            ::close(m_fd);
            throw ZqmapError::AboutFile(path, "is not a framebuffer (" + reason + ")");
        }
        if (var.bits_per_pixel == 16 && var.red.offset == 11 && var.red.length == 5 && var.green.offset == 5 &&
            var.green.length == 6 && var.blue.offset == 0 && var.blue.length == 5)
            m_format = RGB565;
        else if (var.bits_per_pixel == 32 && var.red.offset == 16 && var.red.length == 8 && var.green.offset == 8 &&
                 var.green.length == 8 && var.blue.offset == 0 && var.blue.length == 8)
            m_format = XRGB8888;
        else {
            ::close(m_fd);
            throw ZqmapError::AboutFile(
                path, "unsupported pixel format (" + Describe(var) + "); RGB565 and XRGB8888 are supported");
        }
        m_width = static_cast<int>(std::min<unsigned>(var.xres, 4096));
        m_height = static_cast<int>(std::min<unsigned>(var.yres, 4096));
        m_stride = static_cast<int>(fix.line_length);
        // Byte position of the visible area within the framebuffer memory, which may be panned.
        // With yoffset 480, xoffset 0 and 1600 bytes per line it is 768000.
        const size_t offset = static_cast<size_t>(var.yoffset) * fix.line_length +
                              static_cast<size_t>(var.xoffset) * (var.bits_per_pixel / 8);
        // The whole memory is mapped from 0 and the offset added afterwards, since mmap() accepts
        // only page-aligned offsets. The check below keeps the last visible row within the
        // mapping, so Present() needs no bounds test of its own.
        m_mappedSize = fix.smem_len;
        void* p = ::mmap(nullptr, m_mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (p == MAP_FAILED || m_width < 1 || m_height < 1 ||
            offset + static_cast<size_t>(m_height) * m_stride > m_mappedSize) {
            const std::string reason = p == MAP_FAILED ? std::strerror(errno) : "its memory is smaller than its screen";
            if (p != MAP_FAILED) ::munmap(p, m_mappedSize);
            ::close(m_fd);
            throw ZqmapError::AboutFile(path, "cannot map the framebuffer (" + reason + ")");
        }
        m_mapBase = p;
        m_mapped = static_cast<unsigned char*>(p) + offset;
    } else {
        m_width = width;
        m_height = height;
        m_format = format;
        // Smallest stride that holds a row: 240 pixels of RGB565 need 480 bytes. A stride of 512
        // then leaves 32 bytes of padding, while one of 400 is refused.
        const int packed = width * (format == RGB565 ? 2 : 4);
        m_stride = stride > 0 ? stride : packed;
        if (m_stride < packed) {
            ::close(m_fd);
            throw ZqmapError::AboutFile(path, "a stride of " + std::to_string(m_stride) +
                                                  " bytes is less than a row (" + std::to_string(packed) + ")");
        }
        // Gives the file its full size before the first frame; a longer file is cut and a shorter
        // one grows with zeros. 512 bytes by 320 rows makes 163840.
        if (::ftruncate(m_fd, static_cast<off_t>(m_stride) * height) != 0) {
            const std::string reason = std::strerror(errno);
            ::close(m_fd);
            throw ZqmapError::AboutFile(path, "cannot size the framebuffer file: " + reason);
        }
    }
}

FramebufferScreen::~FramebufferScreen() {
    // Unmapping needs the address mmap() returned, not m_mapped, which may lie further in.
    if (m_mapBase) ::munmap(m_mapBase, m_mappedSize);
    if (m_fd >= 0) ::close(m_fd);
}

// Replaces any earlier input source. The screen's own size is passed on, so pointer positions
// refer to this framebuffer's pixels.
bool FramebufferScreen::OpenInput(const std::string& path) {
    m_input.reset(new EvdevInput(path, m_width, m_height));
    return m_input->Recording();
}

// The caller provides `out` with room for height × stride bytes, and a stride no shorter than a
// packed row.
void FramebufferScreen::Convert(const ZQ_Common::CGraphics& picture, Format format, int stride, unsigned char* out) {
    const int w = picture.Width(), h = picture.Height();
    if (format == RGB565) {
        picture.ToRGB565(reinterpret_cast<uint16_t*>(out), stride);
        return;
    }
    // Cairo's words are 0xAARRGGBB in native order, the frame opaque: XRGB8888 as it is.
    for (int y = 0; y < h; ++y)
        std::memcpy(out + static_cast<size_t>(y) * stride, picture.Data() + y * picture.Stride(), w * 4u);
}

void FramebufferScreen::Present(const ZQ_Common::CGraphics& picture) {
    // A picture larger than the screen is cropped at the right and bottom; a smaller one leaves
    // the rest of a device's screen untouched.
    const int w = std::min(picture.Width(), m_width), h = std::min(picture.Height(), m_height);
    if (w <= 0 || h <= 0) return;
    const int bytes = m_format == RGB565 ? 2 : 4;
    // Converted at the picture's full width, so source rows step by that width even when fewer
    // pixels are copied. An 800-pixel RGB565 picture on a 640-pixel screen steps 1600 bytes and
    // copies 1280.
    std::vector<unsigned char> frame(static_cast<size_t>(picture.Height()) * picture.Width() * bytes);
    Convert(picture, m_format, picture.Width() * bytes, frame.data());
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = frame.data() + static_cast<size_t>(y) * picture.Width() * bytes;
        if (m_mapped) {
            std::memcpy(m_mapped + static_cast<size_t>(y) * m_stride, row, static_cast<size_t>(w) * bytes);
        } else {
            // Refilled with zeros for each row, so the padding after the pixels is written as
            // zero.
            m_row.assign(static_cast<size_t>(m_stride), 0);
            std::memcpy(m_row.data(), row, static_cast<size_t>(w) * bytes);
            if (::pwrite(m_fd, m_row.data(), m_row.size(), static_cast<off_t>(y) * m_stride) !=
                static_cast<ssize_t>(m_row.size()))
                throw ZqmapError::AboutFile(m_path, std::string("cannot write the frame: ") + std::strerror(errno));
        }
    }
}

// Keys go first, so an interrupt's Quit is delivered even while a recording still has events
// queued.
bool FramebufferScreen::Poll(InputEvent& event) {
    if (m_keys.Poll(event)) return true;
    return m_input && m_input->Poll(event);
}

// Without descriptors poll() is a plain sleep. A signal ends it early, and the next Poll() then
// finds the interrupt flag.
void FramebufferScreen::Wait(int milliseconds) {
    struct pollfd fds[2];
    nfds_t n = 0;
    if (m_keys.Descriptor() >= 0) fds[n++] = {m_keys.Descriptor(), POLLIN, 0};
    if (m_input && !m_input->Recording()) fds[n++] = {m_input->Descriptor(), POLLIN, 0};
    // A recording is always ready; nothing to wait for then.
    if (m_input && m_input->Recording()) return;
    ::poll(n ? fds : nullptr, n, milliseconds);
}

bool FramebufferScreen::Finished() const { return m_input && m_input->Finished(); }

}  // namespace zqmap
