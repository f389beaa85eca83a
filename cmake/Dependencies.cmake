# Third-party libraries, found the same way in every build: natively from Debian's -dev packages,
# for Windows from the static prefix that tools/setup.sh cross-builds (the toolchain file puts it
# on CMAKE_FIND_ROOT_PATH), for the fuzz build from the instrumented static prefix that
# tools/setup.sh builds (KELVARN_FUZZ_DEPS_PREFIX, from cmake/clang-fuzz.cmake) and from nowhere
# else: a library found among the system's would be one the fuzzer cannot see into. Each becomes
# an interface target deps::NAME.
#
# The Windows program links every library statically: a Windows PC has none of these DLLs. The
# Windows platform module puts .dll.a (import libraries) first among the suffixes, after the
# toolchain file has run, so the static archive is asked for by its full name here.

if(KELVARN_FUZZ)
  if(NOT KELVARN_FUZZ_DEPS_PREFIX OR NOT EXISTS "${KELVARN_FUZZ_DEPS_PREFIX}/.complete")
    message(FATAL_ERROR "the instrumented libraries are not in '${KELVARN_FUZZ_DEPS_PREFIX}' (run tools/setup.sh)")
  endif()
  set(kelvarn_headers_only_in PATHS "${KELVARN_FUZZ_DEPS_PREFIX}/include" NO_DEFAULT_PATH)
  set(kelvarn_libraries_only_in PATHS "${KELVARN_FUZZ_DEPS_PREFIX}/lib" NO_DEFAULT_PATH)
endif()

function(kelvarn_dependency name header)
  cmake_parse_arguments(D "" "" "LIBS;SUFFIXES;DEFINES" ${ARGN})
  # A fuzz build folder configured before may still hold what it found among the system's.
  if(KELVARN_FUZZ AND ${name}_INCLUDE_DIR AND NOT ${name}_INCLUDE_DIR MATCHES "^${KELVARN_FUZZ_DEPS_PREFIX}/")
    unset(${name}_INCLUDE_DIR CACHE)
  endif()
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES ${D_SUFFIXES} ${kelvarn_headers_only_in})
  if(NOT ${name}_INCLUDE_DIR)
    message(FATAL_ERROR "${name}: header ${header} not found (run tools/setup.sh)")
  endif()
  set(libs)
  foreach(lib IN LISTS D_LIBS)
    if(WIN32)
      # A build folder configured before may still hold the import library it found then.
      if(${name}_${lib}_LIBRARY MATCHES "\\.dll\\.a$")
        unset(${name}_${lib}_LIBRARY CACHE)
      endif()
      find_library(${name}_${lib}_LIBRARY NAMES lib${lib}.a)
    elseif(KELVARN_FUZZ)
      if(${name}_${lib}_LIBRARY AND NOT ${name}_${lib}_LIBRARY MATCHES "^${KELVARN_FUZZ_DEPS_PREFIX}/")
        unset(${name}_${lib}_LIBRARY CACHE)
      endif()
      find_library(${name}_${lib}_LIBRARY NAMES lib${lib}.a ${kelvarn_libraries_only_in})
    else()
      find_library(${name}_${lib}_LIBRARY NAMES ${lib})
    endif()
    if(NOT ${name}_${lib}_LIBRARY)
      message(FATAL_ERROR "${name}: library ${lib} not found (run tools/setup.sh)")
    endif()
    list(APPEND libs ${${name}_${lib}_LIBRARY})
  endforeach()
  add_library(deps::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(deps::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_COMPILE_DEFINITIONS "${D_DEFINES}")
endfunction()

kelvarn_dependency(zlib zlib.h LIBS z)
kelvarn_dependency(png png.h LIBS png16)
target_link_libraries(deps::png INTERFACE deps::zlib)
kelvarn_dependency(jpeg jpeglib.h LIBS jpeg)
kelvarn_dependency(openjpeg openjpeg.h LIBS openjp2 SUFFIXES openjpeg-2.5 DEFINES $<$<BOOL:${WIN32}>:OPJ_STATIC>)
kelvarn_dependency(tinyxml2 tinyxml2.h LIBS tinyxml2)
kelvarn_dependency(vorbis vorbis/vorbisfile.h LIBS vorbisfile vorbis ogg)

if(NOT WIN32)
  # What the static archives of the fuzz build need besides (the shared libraries name it
  # themselves).
  find_package(Threads REQUIRED)
  target_link_libraries(deps::png INTERFACE m)
  target_link_libraries(deps::vorbis INTERFACE m)
  target_link_libraries(deps::openjpeg INTERFACE m Threads::Threads)
endif()

if(KELVARN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARN_BENCHMARKS AND NOT WIN32)
  find_package(benchmark QUIET)
endif()
