// Export macro of the drawing library ZQ_Common_Draw2DR.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_Draw2DR_EXPORTS)
#    define ZQ_DRAW2D_API __declspec(dllexport)
#  else
#    define ZQ_DRAW2D_API __declspec(dllimport)
#  endif
#else
#  define ZQ_DRAW2D_API __attribute__((visibility("default")))
#endif
