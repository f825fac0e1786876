// Placeholder bodies; the cairo implementation replaces this file.
#include "Graphics.h"

namespace ZQ_Common {

struct CGraphics::Impl {};

CGraphics::CGraphics() : m_impl(nullptr) {}
CGraphics::CGraphics(const CGraphics&) : m_impl(nullptr) {}
CGraphics& CGraphics::operator=(const CGraphics&) { return *this; }
CGraphics::~CGraphics() {}
bool CGraphics::Initialize(int, int, unsigned long) { return false; }
int CGraphics::Width() const { return 0; }
int CGraphics::Height() const { return 0; }
CZQRect CGraphics::GetRect() const { return CZQRect(0, 0, -1, -1); }
unsigned long CGraphics::GetPixel(int, int) const { return 0xFF000000; }
unsigned char* CGraphics::Data() { return nullptr; }
const unsigned char* CGraphics::Data() const { return nullptr; }
int CGraphics::Stride() const { return 0; }
void CGraphics::MarkDirty() {}
void CGraphics::ToRGB565(uint16_t*, int) const {}
bool CGraphics::SavePng(const std::string&) const { return false; }
void CGraphics::ClearColor(unsigned long) {}
void CGraphics::DrawImage(CZQRect*, CPixelBuffer*, CZQRect*, CZQPoint*) {}
void CGraphics::DrawImage(CZQRect*, CGraphics*, CZQRect*, CZQPoint*) {}
void CGraphics::DrawLine(CZQPoint, CZQPoint, unsigned int, unsigned long) {}
void CGraphics::DrawTrapeziumLine(tagPOINT, unsigned int, tagPOINT, unsigned int, unsigned long, bool) {}
void CGraphics::Polygon(tagPOINT*, unsigned long, unsigned long) {}
void CGraphics::TextOut(CZQFont*, CZQRect*, const wchar_t*, AlignType) {}
double CGraphics::DrawDashedline(tagPOINT*, int, int, int*, int, int*, int, unsigned long, double phase) { return phase; }
unsigned int CGraphics::DrawTextAlongLine(CZQFont*, const std::wstring&, tagPOINT*, unsigned int, unsigned int,
                                          unsigned int position) { return position; }
unsigned int CGraphics::DrawImageAlongLine(tagPOINT*, unsigned int, CPixelBuffer*, unsigned int, unsigned int,
                                           unsigned int, unsigned int, unsigned int, unsigned int position) {
    return position;
}
bool CGraphics::MeasureText(CZQFont*, const wchar_t*, int& width, int& height) { width = height = 0; return false; }
int CGraphics::TextAdvance(CZQFont*, const std::wstring&) { return 0; }

}  // namespace ZQ_Common
