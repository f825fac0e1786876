// PNG files of straight RGBA pictures, for the suite's expected, actual and diff pictures.
#pragma once

#include <string>

#include "PixelMatch.h"

namespace zqsuite {

class SuitePng {
public:
    /// False when the file is missing or no PNG.
    static bool Load(const std::string& path, PixelMatch::Image& image);
    /// False when the file cannot be written.
    static bool Save(const PixelMatch::Image& image, const std::string& path);
};

}  // namespace zqsuite
