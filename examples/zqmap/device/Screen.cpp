#include "Screen.h"

namespace zqmap {

Screen::~Screen() {}

}  // namespace zqmap
