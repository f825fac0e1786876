#include "MapElementFactory.h"

namespace ZQ_Common {

CZQMapElementFactory::CZQMapElementFactory() {}
CZQMapElementFactory::CZQMapElementFactory(const CZQMapElementFactory& other) : m_creators(other.m_creators) {}
CZQMapElementFactory& CZQMapElementFactory::operator=(const CZQMapElementFactory& other) {
    if (this != &other) m_creators = other.m_creators;
    return *this;
}
CZQMapElementFactory::~CZQMapElementFactory() {}

void CZQMapElementFactory::Register(const std::string& name, Creator creator) {
    // emplace leaves an existing registration in force.
    m_creators.emplace(name, creator);
}

CZQDisplayElementBase* CZQMapElementFactory::CreateElement(const std::string& name) {
    auto it = m_creators.find(name);
    if (it == m_creators.end()) return nullptr;
    return it->second();
}

void CZQMapElementFactory::Init() {}

}  // namespace ZQ_Common
