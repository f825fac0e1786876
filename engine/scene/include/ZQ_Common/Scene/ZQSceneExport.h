// Export macro of the engine library ZQ_Common_SceneR.
#pragma once

#if defined(_WIN32)
#  if defined(ZQ_Common_SceneR_EXPORTS)
#    define ZQ_SCENE_API __declspec(dllexport)
#  else
#    define ZQ_SCENE_API __declspec(dllimport)
#  endif
#else
#  define ZQ_SCENE_API __attribute__((visibility("default")))
#endif
