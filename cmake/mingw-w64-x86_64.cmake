# Cross toolchain for the 64-bit Windows build: Debian's mingw-w64 (posix threads), static runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# The static libraries cross-built by tools/setup.sh live in a cache outside the work tree.
include(${CMAKE_CURRENT_LIST_DIR}/KelvarnLibraryCache.cmake)
kelvarn_library_cache(KELVARN_DEPS_PREFIX current "Cross-built Windows libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${KELVARN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives are asked for by name in cmake/Dependencies.cmake: a suffix list set here
# is replaced by the Windows platform module, which puts the import libraries (.dll.a) first.

set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
