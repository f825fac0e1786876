# Cross build for Debian's armel port: ARMv5TE, soft-float EABI, so every
# double operation is a call into libgcc, as on a device without an FPU.
#
# Compiler: Debian's arm-linux-gnueabi cross toolchain (crossbuild-essential-armel),
# with its own C library and C++ headers.
# Libraries: the armel root that scripts/armel-setup.sh unpacks (cairo, pango,
# GoogleTest and their dependencies); set ZQ_ARMEL_SYSROOT (cache variable or
# environment) when it is not in .cache/armel-sysroot.
# Running: every test runs under qemu-arm with the armel root as its library
# prefix, through CMAKE_CROSSCOMPILING_EMULATOR, so ctest and
# gtest_discover_tests work unchanged.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
# GCC notes that std::vector iterators are passed differently than before
# GCC 7.1; nothing here links code built by such an old compiler.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

if(NOT ZQ_ARMEL_SYSROOT)
  if(DEFINED ENV{ZQ_ARMEL_SYSROOT})
    set(ZQ_ARMEL_SYSROOT $ENV{ZQ_ARMEL_SYSROOT})
  else()
    get_filename_component(ZQ_ARMEL_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../.cache/armel-sysroot ABSOLUTE)
  endif()
endif()
set(ZQ_ARMEL_SYSROOT ${ZQ_ARMEL_SYSROOT} CACHE PATH "Unpacked armel libraries (scripts/armel-setup.sh)")
if(NOT EXISTS ${ZQ_ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi)
  message(FATAL_ERROR "No armel root at ${ZQ_ARMEL_SYSROOT}: run scripts/armel-setup.sh")
endif()
# try_compile projects read the toolchain file again: hand them the root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_ARMEL_SYSROOT)

set(_zq_libdirs ${ZQ_ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi ${ZQ_ARMEL_SYSROOT}/lib/arm-linux-gnueabi)

# Packages and libraries come from the armel root (and the cross toolchain's
# own directory), programs from the host.
set(CMAKE_FIND_ROOT_PATH ${ZQ_ARMEL_SYSROOT} /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the root's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_LIBDIR} "${ZQ_ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${ZQ_ARMEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ZQ_ARMEL_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# The libraries cairo and pango depend on are found by the linker through the
# root, not through the toolchain's default directories.
string(JOIN ":" _zq_rpath_link ${_zq_libdirs})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_zq_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_zq_rpath_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_zq_rpath_link}")

find_program(ZQ_QEMU_ARM NAMES qemu-arm qemu-arm-static)
if(ZQ_QEMU_ARM)
  # The root holds the armel C library and loader: qemu looks up every
  # absolute path there first, then on the host (so the host's fonts and the
  # build tree stay reachable).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZQ_QEMU_ARM} -L ${ZQ_ARMEL_SYSROOT})
endif()
