#include "ZQ_Common/Tiles/RasterDecoder.h"

#include <cairo.h>

#include <cstring>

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

}  // namespace

bool RasterDecoder::Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                           std::vector<std::string>*) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kPng, 8) != 0) {
        const bool jpeg = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                          static_cast<unsigned char>(bytes[1]) == 0xD8;
        error = jpeg ? "a JPEG tile: only PNG raster tiles are read" : "not a PNG picture";
        return false;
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
