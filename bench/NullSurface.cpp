/*
 * Builds a surface of the requested size by handing it to Initialize.
 */
#include "NullSurface.h"

namespace zqbench {

NullSurface::NullSurface(int width, int height) { Initialize(width, height, 0xFFFFFF); }

}  // namespace zqbench
