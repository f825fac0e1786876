// The render-test suite's comparison of two pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zqsuite {

/// Compares two RGBA pictures of one size pixel by pixel the way the
/// style renderers' render-test suite does. Each pixel is blended onto
/// white by its alpha; two pixels differ when the perceived colour
/// distance between them (the YIQ difference of Kotsarenko and Ramos,
/// 2010, weighted 0.5053, 0.299 and 0.1957) exceeds the distance of
/// `threshold` (its square times 35215, the largest distance there is).
/// A differing pixel is not counted when it looks like anti-aliasing in
/// either picture (after Vysniauskas, 2009): among its eight neighbours at
/// most two have its brightness, there is both a darker and a brighter
/// one, and the darkest or the brightest of them has more than two
/// neighbours of exactly its own colour in both pictures (a flat area the
/// edge runs along).
class PixelMatch {
public:
    /// Pixels as bytes R, G, B, A, rows packed.
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    struct Result {
        size_t differing = 0;
        size_t antialiased = 0;
        /// The pixels compared: width × height.
        size_t total = 0;
        double Fraction() const { return total ? static_cast<double>(differing) / static_cast<double>(total) : 0; }
    };

    explicit PixelMatch(double threshold = 0.13) : m_threshold(threshold) {}

    /// Compares `a` and `b` (the same size). When `diff` is given it gets the
    /// picture of the comparison: differing pixels red, anti-aliased ones
    /// yellow, the rest the first picture's brightness, faded.
    Result Compare(const Image& a, const Image& b, Image* diff = nullptr) const;

    /// The perceived distance between two pixels blended onto white.
    static double ColourDistance(const uint8_t* p, const uint8_t* q);
    /// The brightness of p minus that of q (blended onto white).
    static double BrightnessDelta(const uint8_t* p, const uint8_t* q);

private:
    static bool AntiAliased(const Image& img, int x, int y, const Image& other);
    static bool ManySiblings(const Image& img, int x, int y);

    double m_threshold;
};

}  // namespace zqsuite
