// Export macro of the engine library ZQ_Common_StyleR.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_StyleR_EXPORTS)
#    define ZQ_STYLE_API __declspec(dllexport)
#  else
#    define ZQ_STYLE_API __declspec(dllimport)
#  endif
#else
#  define ZQ_STYLE_API __attribute__((visibility("default")))
#endif
