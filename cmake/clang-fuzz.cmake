# Toolchain of the fuzz build: host clang-14 with libFuzzer's coverage instrumentation and the
# address and undefined-behaviour sanitizers on every object. The fuzz preset builds the project
# with it, and tools/deps/build-fuzz-deps.sh the image, sound and XML libraries, so that coverage
# and the sanitizers reach inside the decoders as they do inside our own readers. Only the fuzz
# targets link libFuzzer's driver (-fsanitize=fuzzer); everything else links the sanitizer
# runtimes alone.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)

set(kelvarn_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer -g -O1")
# Our own code stops at its first undefined behaviour. The third-party libraries
# (tools/deps/build-fuzz-deps.sh sets KELVARN_FUZZ_THIRD_PARTY) keep UBSan's reports recoverable,
# the one way tests/fuzz/ubsan.supp can pass over a report known in Debian's code; tools/fuzz.sh
# makes every other report fatal there too (halt_on_error).
if(NOT KELVARN_FUZZ_THIRD_PARTY)
  string(APPEND kelvarn_fuzz_flags " -fno-sanitize-recover=undefined,float-cast-overflow")
endif()
set(CMAKE_C_FLAGS_INIT "${kelvarn_fuzz_flags}")
set(CMAKE_CXX_FLAGS_INIT "${kelvarn_fuzz_flags}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fsanitize=address,undefined,float-cast-overflow")
endforeach()

# The instrumented libraries tools/setup.sh builds live in a cache outside the work tree;
# cmake/Dependencies.cmake takes them from there and nowhere else.
include(${CMAKE_CURRENT_LIST_DIR}/KelvarnLibraryCache.cmake)
kelvarn_library_cache(KELVARN_FUZZ_DEPS_PREFIX fuzz-current "Instrumented libraries of the fuzz build")
