// Placeholder bodies; the real implementation replaces this file.
#include "PixelBuffer.h"

namespace ZQ_Common {

CPixelBuffer::CPixelBuffer() : m_width(0), m_height(0), m_stride(0), m_data(nullptr) {}
CPixelBuffer::CPixelBuffer(int, int, unsigned long) : CPixelBuffer() {}
CPixelBuffer::CPixelBuffer(const CGraphics&) : CPixelBuffer() {}
CPixelBuffer::CPixelBuffer(const CPixelBuffer&) : CPixelBuffer() {}
CPixelBuffer& CPixelBuffer::operator=(const CPixelBuffer&) { return *this; }
CPixelBuffer::~CPixelBuffer() {}
bool CPixelBuffer::LoadPng(const std::string&) { return false; }
bool CPixelBuffer::SavePng(const std::string&) const { return false; }
// Right and bottom are inclusive, hence the minus one: a 4 by 3 buffer gives (0, 0, 3, 2), while
// the zero size set by the default constructor gives (0, 0, -1, -1).
CZQRect CPixelBuffer::GetRect() const { return CZQRect(0, 0, m_width - 1, m_height - 1); }
// The same value CGraphics::GetPixel returns for a point outside its surface.
unsigned long CPixelBuffer::GetPixel(int, int) const { return 0xFF000000; }
void CPixelBuffer::Allocate(int, int) {}
void CPixelBuffer::Release() {}

}  // namespace ZQ_Common
