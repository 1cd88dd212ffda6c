# khela_library(NAME SOURCES... DEPS ...): a static library of one subsystem folder.
# Headers are included by their path under src/ ("platform/engine/engine.h").
function(khela_library name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${K_DEPS})
endfunction()

# Test code is compiled with line tables only (-g1): a backtrace, a sanitizer report and a
# debugger still give file and line, while the full debug info of gtest's and the
# fixtures' templates, about a quarter of a test file's compile time, is not made. The
# libraries under test keep the build's own debug info.
set(KHELA_TEST_COMPILE_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)

# The headers nearly every test file includes, precompiled once and shared by every
# test executable of a Debug build (the sanitizer build), where reading them is about a
# sixth of a test file's compile time. Only there: at -O0 GCC's flow-based warnings do
# not run, so the different inlining context of a precompiled header cannot change what
# is reported, while with optimisation it made GCC 12 report a -Warray-bounds it does
# not report without. -Winvalid-pch, with -Werror, stops the build should a target ever
# not match the shared header's flags.
set(KHELA_TEST_PCH OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(KHELA_TEST_PCH ON)
endif()
function(khela_test_pch)
  if(NOT KHELA_TEST_PCH OR TARGET khela_test_pch)
    return()
  endif()
  add_library(khela_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_include_directories(khela_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(khela_test_pch PRIVATE GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
  target_compile_options(khela_test_pch PRIVATE ${KHELA_TEST_COMPILE_OPTIONS})
  target_precompile_headers(khela_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <atomic> <chrono> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <vector>)
endfunction()

# khela_test(NAME SOURCES... DEPS ...): one GoogleTest executable, its cases registered with CTest.
function(khela_test name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  khela_test_pch()
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KHELA_TEST_COMPILE_OPTIONS})
  if(KHELA_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM khela_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${K_DEPS} nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# khela_bench(NAME SOURCES... DEPS ...): one Google Benchmark executable.
function(khela_bench name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${K_DEPS} benchmark::benchmark)
endfunction()
