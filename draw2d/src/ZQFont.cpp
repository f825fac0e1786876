#include "ZQFont.h"

namespace ZQ_Common {

CZQFont::CZQFont() : CZQFont("Sans", 14, 0x000000) {}
CZQFont::CZQFont(const std::string& family, int pixelSize, unsigned long colour)
    : m_family(family),
      m_pixelSize(pixelSize),
      m_colour(colour),
      m_haloWidth(0),
      m_haloColour(0xFFFFFF),
      m_bold(false),
      m_letterSpacing(0.0) {}
CZQFont::~CZQFont() {}

}  // namespace ZQ_Common
