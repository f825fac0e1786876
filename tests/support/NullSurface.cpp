/*
 * Sets up a surface of the requested size through the inherited Initialize.
 */
#include "NullSurface.h"

namespace zqtest {

NullSurface::NullSurface(int width, int height) { Initialize(width, height, 0xFFFFFF); }

}  // namespace zqtest
