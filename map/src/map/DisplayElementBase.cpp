#include "DisplayElementBase.h"

namespace ZQ_Common {

CZQDisplayElementBase::CZQDisplayElementBase() : m_visible(true) {}
CZQDisplayElementBase::CZQDisplayElementBase(const CZQDisplayElementBase& other) : m_visible(other.m_visible) {}
CZQDisplayElementBase& CZQDisplayElementBase::operator=(const CZQDisplayElementBase& other) {
    m_visible = other.m_visible;
    return *this;
}
CZQDisplayElementBase::~CZQDisplayElementBase() {}
void CZQDisplayElementBase::Render(CZQMapRender*, CZQRect*) {}
bool CZQDisplayElementBase::Visible() const { return m_visible; }
void CZQDisplayElementBase::Visible(bool visible) { m_visible = visible; }

}  // namespace ZQ_Common
