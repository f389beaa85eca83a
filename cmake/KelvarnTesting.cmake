# kelvarn_add_test(NAME SOURCES files... [LIBS libs...] [NATIVE_ONLY] [WINDOWS_ONLY] [DISPLAY])
#
# DISPLAY marks a program that opens windows on the shared virtual display: it runs alone, since
# another test's window would take the focus and a window in the background waits to be in
# front again.
#   [WRAPPER command args...]
#
# One GoogleTest program. Natively each test case becomes a ctest test; in the Windows build the
# program runs whole under Wine (tools/wine/run.sh, see CMAKE_CROSSCOMPILING_EMULATOR), after
# the fixture that prepares the Wine prefix and the virtual display.
include(GoogleTest)
enable_testing()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(KELVARN_WINE_STATE "${CMAKE_BINARY_DIR}/wine")
  set(KELVARN_WINE_RUN "${CMAKE_SOURCE_DIR}/tools/wine/run.sh")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KELVARN_WINE_RUN};--state;${KELVARN_WINE_STATE};exec")
endif()

set(_kelvarn_wine_fixture_made OFF)
function(_kelvarn_wine_fixture)
  get_property(made GLOBAL PROPERTY KELVARN_WINE_FIXTURE)
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY KELVARN_WINE_FIXTURE ON)
  add_test(NAME wine.setup COMMAND ${KELVARN_WINE_RUN} --state ${KELVARN_WINE_STATE} setup)
  add_test(NAME wine.teardown COMMAND ${KELVARN_WINE_RUN} --state ${KELVARN_WINE_STATE} teardown)
  set_tests_properties(wine.setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
  set_tests_properties(wine.teardown PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endfunction()

function(kelvarn_add_test name)
  cmake_parse_arguments(T "NATIVE_ONLY;WINDOWS_ONLY;DISPLAY" "WINE_TIMEOUT" "SOURCES;LIBS;WRAPPER" ${ARGN})
  if(T_NATIVE_ONLY AND WIN32)
    return()
  endif()
  if(T_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} vorle GTest::gtest)
  if(WIN32)
    if(T_WRAPPER)
      # The wrapper prepares the program's environment, then runs "run.sh ... exec EXE".
      add_test(NAME ${name} COMMAND ${T_WRAPPER} ${KELVARN_WINE_RUN} --state ${KELVARN_WINE_STATE}
        exec $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    _kelvarn_wine_fixture()
    # WINE_TIMEOUT: seconds for a program that runs long under Wine (the runner stops it after 60).
    if(T_WINE_TIMEOUT)
      math(EXPR ctest_limit "${T_WINE_TIMEOUT} + 60")
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${ctest_limit}
        ENVIRONMENT "KELVARN_TEST_DATA=${CMAKE_SOURCE_DIR}/data;KELVARN_WINE_TIMEOUT=${T_WINE_TIMEOUT}")
    else()
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120
        ENVIRONMENT "KELVARN_TEST_DATA=${CMAKE_SOURCE_DIR}/data")
    endif()
    if(T_DISPLAY)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "KELVARN_TEST_DATA=${CMAKE_SOURCE_DIR}/data")
  endif()
endfunction()
