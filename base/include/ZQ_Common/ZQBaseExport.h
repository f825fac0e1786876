// Export macro of the base library ZQ_Common_BaseR.
// Every class of the library is exported whole; everything else is hidden.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_BaseR_EXPORTS)
#    define ZQ_BASE_API __declspec(dllexport)
#  else
#    define ZQ_BASE_API __declspec(dllimport)
#  endif
#else
#  define ZQ_BASE_API __attribute__((visibility("default")))
#endif
