// Export macro of the map library ZQ_Common_MapR.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_MapR_EXPORTS)
#    define ZQ_MAP_API __declspec(dllexport)
#  else
#    define ZQ_MAP_API __declspec(dllimport)
#  endif
#else
#  define ZQ_MAP_API __attribute__((visibility("default")))
#endif
