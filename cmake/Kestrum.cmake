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

# In the test builds the libraries are optimised (-O1 under the sanitizers, as they advise; -O2
# in the windows build, as shipped) and the programs that drive them (tests, corpus replays,
# benchmarks that are only compiled) are not: instrumented at -O1, a GoogleTest file takes about
# three times as long to compile; in the windows build the tests compile about 10% faster, and
# GCC's optimiser-driven warnings (array bounds, restrict), whose false reports depend on details
# such as the length of the checkout's path, stay out of the tests. The tests' own code needs no
# speed.
set(KESTRUM_PROGRAM_OPTIONS "")
if(KESTRUM_CONFIG STREQUAL "native" OR KESTRUM_CONFIG STREQUAL "tsan" OR KESTRUM_CONFIG STREQUAL "windows")
  set(KESTRUM_PROGRAM_OPTIONS -O0)
endif()

function(_kestrum_common target)
  target_include_directories(${target} PUBLIC "${KESTRUM_TOP}")
  target_compile_features(${target} PUBLIC cxx_std_20)
  # -Woverloaded-virtual: a function that hides a base class's virtual overload is usually a missed override.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Woverloaded-virtual ${KESTRUM_WERROR_FLAG})
  if(KESTRUM_WINDOWS)
    # Unicode Windows API; no min/max macros; Windows 7 as the oldest target.
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                                                _WIN32_WINNT=0x0601 WINVER=0x0601)
  endif()
endfunction()

# kestrum_library(<name> [SOURCES portable...] [WINDOWS_SOURCES ...] [POSIX_SOURCES ...] [DEPS ...]
#                 [WINDOWS_DEPS ...] [PCH header...] [STRINGS strings-file] [CURSORS <NAME> <file.cur> ...]
#                 [BITMAPS <NAME> <file.bmp> ...])
# A static library of one folder. SOURCES are portable and built everywhere; WINDOWS_SOURCES
# only in the windows build, POSIX_SOURCES (the native stand-ins of Windows services) in every
# other build. A library with no source in the current build becomes an interface library, so
# that dependants need no condition.
# WINDOWS_SOURCES may list headers too: the files listed there (and a header named as one of
# them) are the Windows files of a portable folder, which tools/check-layers.cmake lets include
# the Windows SDK and classlib/visual, as it does every file named *Windows.cpp/.h.
# STRINGS is the library's string table (the format of kestrum_resources()): every program that
# links the library carries it, as a Windows string table in the windows build and as data that
# registers itself natively, so that LoadStr finds the texts in both. The table is an object file
# linked into each program, since a linker takes nothing from a static library that no code asks
# for by name. CURSORS are the library's cursor files, carried the same way by every program that
# links it, as CURSOR resources under the names given (windows build only); BITMAPS likewise as
# BITMAP resources.
function(kestrum_library name)
  cmake_parse_arguments(A "" "STRINGS" "SOURCES;WINDOWS_SOURCES;POSIX_SOURCES;DEPS;WINDOWS_DEPS;PCH;CURSORS;BITMAPS"
                        ${ARGN})
  set(srcs ${A_SOURCES})
  set(deps ${A_DEPS})
  if(KESTRUM_WINDOWS)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
    list(APPEND deps ${A_WINDOWS_DEPS})
  else()
    list(APPEND srcs ${A_POSIX_SOURCES})
  endif()
  foreach(file ${A_WINDOWS_SOURCES})
    get_filename_component(file "${file}" ABSOLUTE)
    file(RELATIVE_PATH file "${KESTRUM_TOP}" "${file}")
    set_property(GLOBAL APPEND PROPERTY KESTRUM_WINDOWS_FILES "${file}")
  endforeach()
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
  set(cursors_rc "")
  if((A_CURSORS OR A_BITMAPS) AND KESTRUM_WINDOWS)
    _kestrum_cursors(cursors_rc cursor_files ${A_CURSORS})
    _kestrum_cursors(bitmaps_rc bitmap_files ${A_BITMAPS})
    string(REPLACE " CURSOR \"" " BITMAP \"" bitmaps_rc "${bitmaps_rc}")
    string(APPEND cursors_rc "${bitmaps_rc}")
    list(APPEND cursor_files ${bitmap_files})
    if(NOT A_STRINGS)
      set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_cursors.rc")
      _kestrum_write_if_changed("${out}" "// Generated by kestrum_library().
#include <windows.h>

${cursors_rc}")
      set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${cursor_files}")
      add_library(${name}_cursors OBJECT "${out}")
      _kestrum_common(${name}_cursors)
      target_link_libraries(${name} INTERFACE "$<TARGET_OBJECTS:${name}_cursors>")
    endif()
  endif()
  if(A_STRINGS)
    _kestrum_string_table("${A_STRINGS}" rc cpp)
    if(KESTRUM_WINDOWS)
      set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_strings.rc")
      _kestrum_write_if_changed("${out}" "// Generated by kestrum_library() from ${A_STRINGS}.
#pragma code_page(65001)
#include <windows.h>

${rc}${cursors_rc}")
      if(cursors_rc)
        set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${cursor_files}")
      endif()
    else()
      set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_strings.cpp")
      _kestrum_write_if_changed("${out}" "// Generated by kestrum_library() from ${A_STRINGS}.
#include \"classlib/core/Resources.h\"

namespace {
${cpp}}  // namespace
")
    endif()
    add_library(${name}_strings OBJECT "${out}")
    _kestrum_common(${name}_strings)
    target_link_libraries(${name} INTERFACE "$<TARGET_OBJECTS:${name}_strings>")
  endif()
endfunction()

# The resource-script lines (<rc_var>) of cursor files given as <NAME> <file.cur> pairs, and the
# files (<files_var>), which the script's object depends on.
function(_kestrum_cursors rc_var files_var)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "CURSORS takes names and files in pairs")
  endif()
  set(rc "")
  set(files "")
  while(pairs)
    list(POP_FRONT pairs cursor file)
    get_filename_component(file "${file}" ABSOLUTE)
    string(TOUPPER "${cursor}" cursor)
    string(APPEND rc "${cursor} CURSOR \"${file}\"\n")
    list(APPEND files "${file}")
  endwhile()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

# Reads a string-table file (one "<number> <text>" line per string, UTF-8; empty lines and lines
# beginning with '#' are skipped) into the text of a Windows STRINGTABLE (<rc_var>) and into C++
# registrations for the native build (<cpp_var>).
function(_kestrum_string_table file rc_var cpp_var)
  get_filename_component(strings "${file}" ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${strings}")
  file(STRINGS "${strings}" lines ENCODING UTF-8)
  set(rc "STRINGTABLE\nBEGIN\n")
  set(cpp "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)[ \t](.*)$")
      message(FATAL_ERROR "${strings}: a line is not \"<number> <text>\": ${line}")
    endif()
    set(id "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    # Texts stand as written: a backslash is no escape in either build.
    string(REPLACE "\\" "\\\\" rc_text "${text}")
    string(REPLACE "\"" "\"\"" rc_text "${rc_text}")
    string(APPEND rc "  ${id}, \"${rc_text}\"\n")
    string(REPLACE "\\" "\\\\" cpp_text "${text}")
    string(REPLACE "\"" "\\\"" cpp_text "${cpp_text}")
    string(APPEND cpp "static const TResourceRegistrar string${id}(${id}, \"${cpp_text}\");\n")
  endforeach()
  string(APPEND rc "END\n")
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${cpp_var} "${cpp}" PARENT_SCOPE)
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
  target_compile_options(${name} PRIVATE ${KESTRUM_PROGRAM_OPTIONS})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE KESTRUM_TOP="${KESTRUM_TOP}")
  # Test names carry the configuration: one CTest run covers every build (./test).
  set(test_name ${KESTRUM_CONFIG}.${name})
  kestrum_add_gtest(${test_name} ${name} ${A_ARGS})
  set(labels unit)
  if(A_THREADS)
    list(APPEND labels threads)
  endif()
  if(A_GUI)
    list(APPEND labels gui)
  endif()
  # A hung test is ended by run-gtest's watchdog once the program prints nothing for a while; CTest's
  # limit only bounds a whole program, which takes minutes on a busy machine of two cores.
  set_tests_properties(${test_name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if(A_GUI)
    # Windows on the one virtual desktop compete for focus and the mouse: one at a time. Their
    # chain is the longest part of a run on few cores, so it starts first (CTest starts the costlier
    # tests first while no times of a former run are known, as in a fresh clone).
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK desktop COST 1000)
  endif()
endfunction()

# kestrum_add_gtest(<test name> <program target> [arguments...])
# Adds a CTest test that runs a GoogleTest program through tools/run-gtest, which passes it only
# when the program ran to its end (GoogleTest's report written) and every test in it passed; in
# the windows build under Wine, through the build's emulator (tools/wine-run).
function(kestrum_add_gtest test_name target)
  set(runner "${KESTRUM_TOP}/tools/run-gtest")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND runner --emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  add_test(NAME ${test_name} COMMAND ${runner} $<TARGET_FILE:${target}> ${ARGN})
endfunction()

# kestrum_script_test(<name> SCRIPT <file.cmake>)
# A test of the build's own tools written as a CMake script (run as cmake -DTOP=<tree> -P <file>);
# it needs no compiler, so only the native build runs it.
function(kestrum_script_test name)
  cmake_parse_arguments(A "" "SCRIPT" "" ${ARGN})
  if(NOT KESTRUM_CONFIG STREQUAL "native")
    return()
  endif()
  get_filename_component(script "${A_SCRIPT}" ABSOLUTE)
  add_test(NAME native.${name} COMMAND "${CMAKE_COMMAND}" "-DTOP=${KESTRUM_TOP}" -P "${script}")
  set_tests_properties(native.${name} PROPERTIES LABELS unit TIMEOUT 60)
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
    # Each program writes its findings under build/fuzz/artifacts unless told otherwise; the
    # object doing so is compiled once and linked into every target.
    if(NOT TARGET kestrum_fuzz_artifacts)
      add_library(kestrum_fuzz_artifacts OBJECT "${KESTRUM_TOP}/fuzz/artifact_prefix.cpp")
      _kestrum_common(kestrum_fuzz_artifacts)
      target_compile_definitions(kestrum_fuzz_artifacts PRIVATE KESTRUM_TOP="${KESTRUM_TOP}")
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE kestrum_fuzz_artifacts)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is compiled once and linked into every target.
    if(NOT TARGET kestrum_fuzz_replay)
      add_library(kestrum_fuzz_replay OBJECT "${KESTRUM_TOP}/fuzz/replay_main.cpp")
      _kestrum_common(kestrum_fuzz_replay)
      target_compile_options(kestrum_fuzz_replay PRIVATE ${KESTRUM_PROGRAM_OPTIONS})
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE kestrum_fuzz_replay)
    add_test(NAME ${KESTRUM_CONFIG}.${name}.replay COMMAND ${name} "${corpus}")
    set_tests_properties(${KESTRUM_CONFIG}.${name}.replay PROPERTIES LABELS "fuzz" TIMEOUT 300)
  endif()
  _kestrum_common(${name})
  if(NOT KESTRUM_CONFIG STREQUAL "fuzz")
    target_compile_options(${name} PRIVATE ${KESTRUM_PROGRAM_OPTIONS})
  endif()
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
  target_compile_options(${name} PRIVATE ${KESTRUM_PROGRAM_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY KESTRUM_BENCHMARKS ${name})
endfunction()

# kestrum_check_mirrors(<top-folder>... FOLDERS <folder>...)
# Fails unless every CMakeLists.txt under the top folders (tests, fuzz, bench) sits in a folder of
# the tree's folder list (tests/classlib/core, fuzz/components/graphics): one the root would not add
# is a misplaced folder, whose tests would silently never build.
function(kestrum_check_mirrors)
  cmake_parse_arguments(A "" "" "FOLDERS" ${ARGN})
  foreach(top ${A_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE lists RELATIVE "${KESTRUM_TOP}/${top}" "${KESTRUM_TOP}/${top}/*/CMakeLists.txt")
    foreach(cmakelists ${lists})
      get_filename_component(folder "${cmakelists}" DIRECTORY)
      if(NOT folder IN_LIST A_FOLDERS)
        message(FATAL_ERROR "${top}/${cmakelists}: ${top}/ mirrors the tree, and ${folder} is no folder of it "
                            "(the root CMakeLists.txt lists them)")
      endif()
    endforeach()
  endforeach()
endfunction()

# kestrum_resources(<target>
#                   [FORMS form-file...]
#                   [BITMAPS <NAME> <file.bmp> ...]
#                   [ICONS <NAME> <file.ico> ...]
#                   [CURSORS <NAME> <file.cur> ...]
#                   [STRINGS strings-file]
#                   [VERSION_INFO DESCRIPTION <text> [PRODUCT_NAME <text>] [COMPANY <text>]
#                                 [COPYRIGHT <text>] [INTERNAL_NAME <name>] [FILE_TYPE APP|DLL]])
# The resources a program carries (classlib/core/Resources.h finds them in both builds).
#   FORMS        form files, each as RCDATA named by its form class in upper case (the class is
#                read from the file's first line: "object MainForm: TMainForm" gives TMAINFORM).
#   BITMAPS      bitmap files as BITMAP resources under the names given.
#   ICONS        icon files (windows build only).
#   CURSORS      cursor files as CURSOR resources under the names given (windows build only).
#   STRINGS      a string table: one "<number> <text>" line per string, UTF-8 (empty lines and
#                lines beginning with '#' are skipped).
#   VERSION_INFO the version block (windows build only): file and product version from the
#                project's VERSION, a string block in Russian (language 0x419, code page 1251).
# The windows build compiles them into the target with windres; the native build compiles the
# same files into it as data that registers itself at start-up (give an executable as target).
function(kestrum_resources target)
  cmake_parse_arguments(A "" "STRINGS" "FORMS;BITMAPS;ICONS;CURSORS;VERSION_INFO" ${ARGN})
  if(NOT TARGET ${target})
    return()  # a test or fuzzer that this configuration does not build
  endif()
  set(rc "")
  set(cpp "")
  set(depends "")
  set(n 0)

  foreach(form ${A_FORMS})
    get_filename_component(form "${form}" ABSOLUTE)
    list(APPEND depends "${form}")
    file(STRINGS "${form}" first LIMIT_COUNT 1)
    if(NOT first MATCHES "(object|inherited|inline)[ \t]+([A-Za-z_][A-Za-z0-9_]*[ \t]*:[ \t]*)?([A-Za-z_][A-Za-z0-9_]*)")
      message(FATAL_ERROR "${form}: the first line names no form class")
    endif()
    string(TOUPPER "${CMAKE_MATCH_3}" name)
    string(APPEND rc "${name} RCDATA \"${form}\"\n")
    _kestrum_resource_bytes(cpp n "TResourceType::RCData" "${name}" "${form}" 0)
  endforeach()

  list(LENGTH A_BITMAPS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "kestrum_resources(${target}): BITMAPS takes names and files in pairs")
  endif()
  while(A_BITMAPS)
    list(POP_FRONT A_BITMAPS name file)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND depends "${file}")
    string(TOUPPER "${name}" name)
    string(APPEND rc "${name} BITMAP \"${file}\"\n")
    # The resource holds the bitmap without its 14-byte file header.
    _kestrum_resource_bytes(cpp n "TResourceType::Bitmap" "${name}" "${file}" 14)
  endwhile()

  while(A_ICONS)
    list(POP_FRONT A_ICONS name file)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND depends "${file}")
    string(APPEND rc "${name} ICON \"${file}\"\n")
  endwhile()

  if(A_CURSORS)
    _kestrum_cursors(cursors_rc cursor_files ${A_CURSORS})
    string(APPEND rc "${cursors_rc}")
    list(APPEND depends ${cursor_files})
  endif()

  if(A_STRINGS)
    get_filename_component(strings "${A_STRINGS}" ABSOLUTE)
    list(APPEND depends "${strings}")
    _kestrum_string_table("${strings}" table_rc table_cpp)
    string(APPEND rc "${table_rc}")
    string(APPEND cpp "${table_cpp}")
  endif()

  if(A_VERSION_INFO)
    cmake_parse_arguments(V "" "DESCRIPTION;PRODUCT_NAME;COMPANY;COPYRIGHT;INTERNAL_NAME;FILE_TYPE" "" ${A_VERSION_INFO})
    if(NOT V_DESCRIPTION)
      message(FATAL_ERROR "kestrum_resources(${target}): VERSION_INFO needs a DESCRIPTION")
    endif()
    if(NOT V_INTERNAL_NAME)
      set(V_INTERNAL_NAME "${target}")
    endif()
    if(NOT V_PRODUCT_NAME)
      set(V_PRODUCT_NAME "${V_INTERNAL_NAME}")
    endif()
    set(suffix ".exe")
    set(filetype VFT_APP)
    if(V_FILE_TYPE STREQUAL "DLL")
      set(suffix ".dll")
      set(filetype VFT_DLL)
    endif()
    set(major ${PROJECT_VERSION_MAJOR})
    set(minor ${PROJECT_VERSION_MINOR})
    set(patch ${PROJECT_VERSION_PATCH})
    set(tweak ${PROJECT_VERSION_TWEAK})
    foreach(part major minor patch tweak)
      if("${${part}}" STREQUAL "")
        set(${part} 0)
      endif()
    endforeach()
    set(values "")
    foreach(pair "CompanyName;${V_COMPANY}" "FileDescription;${V_DESCRIPTION}" "FileVersion;${PROJECT_VERSION}"
                 "InternalName;${V_INTERNAL_NAME}" "LegalCopyright;${V_COPYRIGHT}"
                 "OriginalFilename;${V_INTERNAL_NAME}${suffix}" "ProductName;${V_PRODUCT_NAME}"
                 "ProductVersion;${PROJECT_VERSION}")
      list(GET pair 0 key)
      list(LENGTH pair parts)
      if(parts GREATER 1)
        list(GET pair 1 value)
      else()
        set(value "")
      endif()
      if(NOT value STREQUAL "")
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\"\"" value "${value}")
        string(APPEND values "      VALUE \"${key}\", \"${value}\"\n")
      endif()
    endforeach()
    string(APPEND rc "VS_VERSION_INFO VERSIONINFO
 FILEVERSION ${major}, ${minor}, ${patch}, ${tweak}
 PRODUCTVERSION ${major}, ${minor}, ${patch}, ${tweak}
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
 FILEFLAGS 0
 FILEOS VOS_NT_WINDOWS32
 FILETYPE ${filetype}
 FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"041904E3\"
    BEGIN
${values}    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x419, 1251
  END
END
")
  endif()

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
  if(KESTRUM_WINDOWS)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc")
    _kestrum_write_if_changed("${out}" "// Generated by kestrum_resources() from ${CMAKE_CURRENT_LIST_FILE}.
#pragma code_page(65001)
#include <windows.h>

${rc}")
    target_sources(${target} PRIVATE "${out}")
    set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${depends}")
  elseif(cpp)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
    _kestrum_write_if_changed("${out}" "// Generated by kestrum_resources() from ${CMAKE_CURRENT_LIST_FILE}.
#include \"classlib/core/Resources.h\"

namespace {
${cpp}}  // namespace
")
    target_sources(${target} PRIVATE "${out}")
  endif()
endfunction()

# Writes <file> only when its text changes, so that configuring again rebuilds nothing.
function(_kestrum_write_if_changed file text)
  file(WRITE "${file}.new" "${text}")
  configure_file("${file}.new" "${file}" COPYONLY)
  file(REMOVE "${file}.new")
endfunction()

# Appends to the C++ text in <out> an array with the bytes of <file> (from <offset>) and the
# registration of it as resource <name>.
function(_kestrum_resource_bytes out counter type name file offset)
  file(READ "${file}" hex OFFSET ${offset} HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 32 line)
  string(REGEX REPLACE "(${line})" "\\1\n  " bytes "${bytes}")
  set(i ${${counter}})
  set(text "${${out}}")
  string(APPEND text "const unsigned char data${i}[] = {\n  ${bytes}0};\n"
                     "const TResourceRegistrar resource${i}(${type}, \"${name}\", data${i}, ${size});\n")
  math(EXPR i "${i} + 1")
  set(${out} "${text}" PARENT_SCOPE)
  set(${counter} ${i} PARENT_SCOPE)
endfunction()
