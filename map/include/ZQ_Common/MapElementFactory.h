// Creates display elements by name.
#pragma once

#include <map>
#include <string>

#include "ZQMapExport.h"

namespace ZQ_Common {

class CZQDisplayElementBase;

/// Names (8-bit strings, compared byte by byte) mapped to creator functions.
/// The first registration of a name wins. The factory owns its
/// registrations only; the caller owns every element it creates. Takes no
/// lock: serialise concurrent use.
class ZQ_MAP_API CZQMapElementFactory {
public:
    typedef CZQDisplayElementBase* (*Creator)();

    CZQMapElementFactory();
    CZQMapElementFactory(const CZQMapElementFactory& other);
    CZQMapElementFactory& operator=(const CZQMapElementFactory& other);
    ~CZQMapElementFactory();

    /// Registers creator under name unless the name is registered already.
    /// creator must be a callable function.
    void Register(const std::string& name, Creator creator);
    /// A new element from the creator registered under exactly this name, or
    /// null when there is none (a map's AddMapDisplayElement ignores null).
    CZQDisplayElementBase* CreateElement(const std::string& name);

private:
    void Init();

    // std::string's ordering compares bytes as unsigned char values, with a
    // prefix first: the byte-wise order the factory promises.
    std::map<std::string, Creator> m_creators;
};

}  // namespace ZQ_Common
