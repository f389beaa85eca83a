# Where tools/setup.sh keeps the libraries it builds: a cache outside the work tree, below
# KELVARN_DEPS_CACHE (default /var/cache/kelvarn-deps). Included by the toolchain files.

# kelvarn_library_cache(VAR LINK DOC): VAR, unless it is set already, names LINK in the cache.
macro(kelvarn_library_cache var link doc)
  if(NOT ${var})
    if(DEFINED ENV{KELVARN_DEPS_CACHE})
      set(${var} "$ENV{KELVARN_DEPS_CACHE}/${link}")
    else()
      set(${var} "/var/cache/kelvarn-deps/${link}")
    endif()
  endif()
  set(${var} "${${var}}" CACHE PATH "${doc}")
endmacro()
