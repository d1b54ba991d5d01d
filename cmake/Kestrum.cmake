# Build helpers shared by every folder of the tree.
#
# The tree is built in one of these configurations (see the root CMakeLists.txt):
#   windows  - MinGW-w64 cross build: everything; tests run under Wine.
#   native   - portable code only, with AddressSanitizer and UndefinedBehaviorSanitizer;
#              fuzz targets are linked with a replay driver and replay their corpora.
#   tsan     - portable code only, ThreadSanitizer; only tests marked THREADS.
#   fuzz     - clang with libFuzzer; only fuzz targets.
#   bench    - portable code only, release; only benchmarks.
#
# Every library, test, fuzzer and benchmark is declared with the functions below, so
# that each configuration picks what it needs without conditions in the folders.

set(KESTRUM_TOP "${CMAKE_SOURCE_DIR}")

# What the current configuration builds.
set(KESTRUM_BUILD_TESTS OFF)
set(KESTRUM_BUILD_FUZZERS OFF)
set(KESTRUM_BUILD_BENCHMARKS OFF)
if(KESTRUM_CONFIG STREQUAL "windows" OR KESTRUM_CONFIG STREQUAL "native" OR KESTRUM_CONFIG STREQUAL "tsan")
  set(KESTRUM_BUILD_TESTS ON)
endif()
if(KESTRUM_CONFIG STREQUAL "native" OR KESTRUM_CONFIG STREQUAL "fuzz")
  set(KESTRUM_BUILD_FUZZERS ON)
endif()
if(KESTRUM_CONFIG STREQUAL "native" OR KESTRUM_CONFIG STREQUAL "bench")
  # The native test build compiles the benchmarks too, so that they never rot; tools/bench runs them.
  set(KESTRUM_BUILD_BENCHMARKS ON)
endif()

function(_kestrum_common target)
  target_include_directories(${target} PUBLIC "${KESTRUM_TOP}")
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${KESTRUM_WERROR_FLAG})
  if(KESTRUM_WINDOWS)
    # Unicode Windows API; no min/max macros; Windows 7 as the oldest target.
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                                                _WIN32_WINNT=0x0601 WINVER=0x0601)
  endif()
endfunction()

# kestrum_library(<name> [SOURCES portable...] [WINDOWS_SOURCES ...] [DEPS ...] [WINDOWS_DEPS ...]
#                 [PCH header...])
# A static library of one folder. SOURCES are portable and built everywhere; WINDOWS_SOURCES
# only in the windows build. A library with no source in the current build becomes an
# interface library, so that dependants need no condition.
function(kestrum_library name)
  cmake_parse_arguments(A "" "" "SOURCES;WINDOWS_SOURCES;DEPS;WINDOWS_DEPS;PCH" ${ARGN})
  set(srcs ${A_SOURCES})
  set(deps ${A_DEPS})
  if(KESTRUM_WINDOWS)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
    list(APPEND deps ${A_WINDOWS_DEPS})
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    _kestrum_common(${name})
    target_link_libraries(${name} PUBLIC ${deps})
    if(A_PCH AND KESTRUM_WINDOWS)
      target_precompile_headers(${name} PRIVATE ${A_PCH})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${KESTRUM_TOP}")
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# kestrum_test(<name> SOURCES ... [DEPS ...] [WINDOWS_ONLY] [THREADS] [GUI] [NO_MAIN])
# One GoogleTest program, run by CTest as one process (one Wine start in the windows build).
#   WINDOWS_ONLY - needs Windows services; built in the windows build only.
#   THREADS      - exercises threads; also built and run under ThreadSanitizer.
#   GUI          - creates windows (needs the X display the test harness provides).
#   NO_MAIN      - the program has its own main().
function(kestrum_test name)
  cmake_parse_arguments(A "WINDOWS_ONLY;THREADS;GUI;NO_MAIN" "" "SOURCES;DEPS;ARGS" ${ARGN})
  if(NOT KESTRUM_BUILD_TESTS)
    return()
  endif()
  if(A_WINDOWS_ONLY AND NOT KESTRUM_WINDOWS)
    return()
  endif()
  if(KESTRUM_CONFIG STREQUAL "tsan" AND NOT A_THREADS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kestrum_common(${name})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE KESTRUM_TOP="${KESTRUM_TOP}")
  # Test names carry the configuration: one CTest run covers every build (./test).
  set(test_name ${KESTRUM_CONFIG}.${name})
  add_test(NAME ${test_name} COMMAND ${name} ${A_ARGS})
  set(labels unit)
  if(A_THREADS)
    list(APPEND labels threads)
  endif()
  if(A_GUI)
    list(APPEND labels gui)
  endif()
  set_tests_properties(${test_name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
  if(A_GUI)
    # Windows on the one virtual desktop compete for focus and the mouse: one at a time.
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
endfunction()

# kestrum_fuzzer(<name> SOURCES ... [DEPS ...])
# A libFuzzer target (LLVMFuzzerTestOneInput) whose corpus lives in corpus/<name> beside
# the CMakeLists.txt that declares it.
# In the fuzz build it is a real libFuzzer program; in the native test build it is linked
# with a replay driver and CTest replays the whole corpus under the sanitizers.
function(kestrum_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KESTRUM_BUILD_FUZZERS)
    return()
  endif()
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  if(KESTRUM_CONFIG STREQUAL "fuzz")
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${A_SOURCES} "${KESTRUM_TOP}/fuzz/replay_main.cpp")
    add_test(NAME ${KESTRUM_CONFIG}.${name}.replay COMMAND ${name} "${corpus}")
    set_tests_properties(${KESTRUM_CONFIG}.${name}.replay PROPERTIES LABELS "fuzz" TIMEOUT 300)
  endif()
  _kestrum_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# kestrum_benchmark(<name> SOURCES ... [DEPS ...])
# A Google Benchmark program; tools/bench runs it and keeps its JSON results.
function(kestrum_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KESTRUM_BUILD_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kestrum_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY KESTRUM_BENCHMARKS ${name})
endfunction()

# Adds every subfolder of <dir> that has a CMakeLists.txt (bench/ and fuzz/ hold one
# folder per subject).
function(kestrum_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
