# Third-party libraries, found the same way in both builds: natively from Debian's -dev packages,
# for Windows from the static prefix that tools/setup.sh cross-builds (the toolchain file puts it
# on CMAKE_FIND_ROOT_PATH). Each becomes an interface target deps::NAME.
#
# The Windows program links every library statically: a Windows PC has none of these DLLs. The
# Windows platform module puts .dll.a (import libraries) first among the suffixes, after the
# toolchain file has run, so the static archive is asked for by its full name here.

function(kelvarn_dependency name header)
  cmake_parse_arguments(D "" "" "LIBS;SUFFIXES;DEFINES" ${ARGN})
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES ${D_SUFFIXES})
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
  target_link_libraries(deps::png INTERFACE m)
  target_link_libraries(deps::vorbis INTERFACE m)
endif()

if(KELVARN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARN_BENCHMARKS AND NOT WIN32)
  find_package(benchmark QUIET)
endif()
