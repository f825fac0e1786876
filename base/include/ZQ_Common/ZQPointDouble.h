// A geographic point, or a screen position held in doubles.
#pragma once

#include "ZQBaseExport.h"

namespace ZQ_Common {

/// Two doubles, x then y, read and written directly by the map library.
/// The default constructor gives (0, 0).
/// Copying and destruction are the compiler's, defined here rather than in
/// the library: a point is passed by value on every vertex, and so it
/// travels in two registers instead of costing two calls into this library
/// (a copy and a destruction) each time.
class ZQ_BASE_API CZQPointDouble {
public:
    CZQPointDouble();
    CZQPointDouble(double x, double y);
    CZQPointDouble(const CZQPointDouble& other) = default;
    ~CZQPointDouble() = default;
    /// Copies both members. Returns nothing, as the platform's type does.
    void operator=(const CZQPointDouble& other);

    double x;
    double y;
};

}  // namespace ZQ_Common
