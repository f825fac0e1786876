#include "ZQ_Common/Tiles/RasterDecoder.h"

#include <cstdio>  // FILE and size_t, which jpeglib.h needs declared first

#include <cairo.h>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

namespace {

struct Reader {
    const std::string* bytes;
    size_t at = 0;
};

cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
    Reader* r = static_cast<Reader*>(closure);
    if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The largest side a JPEG tile may have: tiles are 256 or 512 pixels (1024
// at a pixel ratio of 2), and a header claiming more is refused before any
// pixel memory is taken.
constexpr unsigned int kJpegMaxSide = 4096;

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to ReadJpeg's set-up point with the message kept.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool cutShort;  // the data ended before the picture did
};

void JpegExit(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->back, 1);
}

// Warnings are not printed; the one that matters, data ending before the
// picture (libjpeg then pads it with grey), is kept so the tile is refused
// as broken instead of drawn half grey.
void JpegQuiet(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->cutShort = true;
}

// Everything a decode changes lives here, outside ReadJpeg's frame, so that
// nothing it holds is left indeterminate by a jump back to the set-up point.
struct JpegDecode {
    jpeg_decompress_struct info;
    JpegError err;
    std::vector<unsigned char> row;
    std::unique_ptr<ZQ_Common::CPixelBuffer> image;
    std::string refused;  // a reason of our own (not libjpeg's)
};

// Decodes a baseline or progressive JPEG (grey, RGB or YCbCr) into an opaque
// image; false with err.message or refused set.
bool ReadJpeg(JpegDecode& d, const std::string& bytes) {
    if (setjmp(d.err.back) != 0) return false;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK) {
        d.refused = "a CMYK JPEG picture: only grey and colour JPEG tiles are read";
        return false;
    }
    if (d.info.image_width == 0 || d.info.image_height == 0 || d.info.image_width > kJpegMaxSide ||
        d.info.image_height > kJpegMaxSide) {
        d.refused = "a JPEG picture of " + std::to_string(d.info.image_width) + " x " +
                    std::to_string(d.info.image_height) + " pixels: tiles up to " + std::to_string(kJpegMaxSide) +
                    " pixels a side are read";
        return false;
    }
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    const int w = static_cast<int>(d.info.output_width), h = static_cast<int>(d.info.output_height);
    d.row.resize(static_cast<size_t>(w) * 3);
    d.image = std::make_unique<ZQ_Common::CPixelBuffer>(w, h, 0x000000);
    const size_t words = static_cast<size_t>(d.image->Stride()) / 4;
    while (d.info.output_scanline < d.info.output_height) {
        unsigned char* line = d.row.data();
        uint32_t* to = d.image->Data() + static_cast<size_t>(d.info.output_scanline) * words;
        jpeg_read_scanlines(&d.info, &line, 1);
        for (int x = 0; x < w; ++x)
            to[x] = 0xFF000000u | static_cast<uint32_t>(line[3 * x]) << 16 |
                    static_cast<uint32_t>(line[3 * x + 1]) << 8 | line[3 * x + 2];
    }
    jpeg_finish_decompress(&d.info);
    if (d.err.cutShort) {
        d.refused = "the JPEG picture cannot be read (its data ends before the picture does)";
        return false;
    }
    return true;
}

bool DecodeJpeg(const std::string& bytes, std::shared_ptr<ZQ_Common::CPixelBuffer>& out, std::string& error) {
    JpegDecode d;
    d.info.err = jpeg_std_error(&d.err.manager);
    d.err.manager.error_exit = &JpegExit;
    d.err.manager.emit_message = &JpegQuiet;
    d.err.message[0] = '\0';
    d.err.cutShort = false;
    jpeg_create_decompress(&d.info);
    bool read = false;
    try {
        read = ReadJpeg(d, bytes);
    } catch (...) {  // memory for the pixels
        jpeg_destroy_decompress(&d.info);
        throw;
    }
    jpeg_destroy_decompress(&d.info);
    if (!read) {
        error = !d.refused.empty() ? d.refused : std::string("the JPEG picture cannot be read (") + d.err.message + ")";
        return false;
    }
    out = std::move(d.image);
    return true;
}

}  // namespace

bool RasterDecoder::Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                           std::vector<std::string>*) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kPng, 8) != 0) {
        const bool jpeg = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                          static_cast<unsigned char>(bytes[1]) == 0xD8;
        std::shared_ptr<ZQ_Common::CPixelBuffer> image;
        if (!jpeg) {
            error = "neither a PNG nor a JPEG picture";
            return false;
        }
        if (!DecodeJpeg(bytes, image, error)) return false;
        tile.id = id;
        tile.bounds = WebMercator::TileBounds(id);
        tile.layers.clear();
        tile.image = std::move(image);
        return true;
    }
    Reader reader{&bytes};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(&Read, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        error =
            std::string("the PNG picture cannot be read (") + cairo_status_to_string(cairo_surface_status(png)) + ")";
        cairo_surface_destroy(png);
        return false;
    }
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // Every format cairo may give (RGB24, A8, …) drawn into ARGB32.
    auto image = std::make_shared<ZQ_Common::CPixelBuffer>(w, h, 0xFF000000);
    cairo_surface_t* argb = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->Data()),
                                                                CAIRO_FORMAT_ARGB32, w, h, image->Stride());
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    cairo_surface_destroy(argb);
    cairo_surface_destroy(png);
    tile.id = id;
    tile.bounds = WebMercator::TileBounds(id);
    tile.layers.clear();
    tile.image = std::move(image);
    return true;
}

}  // namespace zqmap
