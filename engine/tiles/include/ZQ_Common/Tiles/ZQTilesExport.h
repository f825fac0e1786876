// Export macro of the engine library ZQ_Common_TilesR.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_TilesR_EXPORTS)
#    define ZQ_TILES_API __declspec(dllexport)
#  else
#    define ZQ_TILES_API __declspec(dllimport)
#  endif
#else
#  define ZQ_TILES_API __attribute__((visibility("default")))
#endif
