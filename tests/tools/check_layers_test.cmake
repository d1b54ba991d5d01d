# tools/check-layers.cmake on small trees (check_layers/) with planted violations: the build's check
# must refuse each of them, name each, and name nothing else.
# Run as: cmake -DTOP=<tree> -P tests/tools/check_layers_test.cmake
set(fixtures "${CMAKE_CURRENT_LIST_DIR}/check_layers")
set(failures "")

# Runs the checker on the fixture tree <tree> and compares: <expect> is PASS or FAIL, then the
# reported lines expected, exactly.
function(check tree windows_files expect)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DTOP=${fixtures}/${tree}" "-DPORTABLE_FOLDERS=classlib/core;components/runtime"
            "-DWINDOWS_FILES=${windows_files}" -P "${TOP}/tools/check-layers.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(problems "")
  if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
    string(APPEND problems "refused a clean tree\n")
  elseif(expect STREQUAL "FAIL" AND result EQUAL 0)
    string(APPEND problems "passed a tree with planted violations\n")
  endif()
  foreach(line ${ARGN})
    string(FIND "${out}" "  ${line}" at)
    if(at EQUAL -1)
      string(APPEND problems "did not report: ${line}\n")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n +[a-z][^\n]*: *#" reported "${out}")
  list(LENGTH reported n)
  list(LENGTH ARGN expected)
  if(NOT n EQUAL expected)
    string(APPEND problems "reported ${n} lines, expected ${expected}\n")
  endif()
  if(problems)
    set(failures "${failures}${tree} (Windows files: ${windows_files}):\n${problems}${out}\n" PARENT_SCOPE)
  endif()
endfunction()

# A portable file includes no Windows SDK header, WinApi.h or classlib/visual; files named *Windows,
# files listed in WINDOWS_SOURCES with their headers, and WinApi.h itself may.
check(portable "components/runtime/KWOListed.cpp" FAIL
  "classlib/core/Planted.cpp: #include \"classlib/core/WinApi.h\""
  "classlib/core/Planted.cpp: #include <CommCtrl.h>"
  "classlib/core/Planted.cpp: #include <shlobj.h>"
  "classlib/core/Planted.cpp: #include <processthreadsapi.h>"
  "classlib/core/Planted.cpp: #  include <tchar.h>"
  "components/runtime/KWOPlanted.h: #include \"classlib/visual/Forms.h\"")
# Listed in WINDOWS_SOURCES (a header may be listed too), the same files are Windows files.
check(portable "classlib/core/Planted.cpp;components/runtime/KWOListed.cpp;components/runtime/KWOPlanted.h" PASS)
# A folder includes only the folders below it.
check(upward "" FAIL
  "classlib/core/Upward.cpp: #include \"components/runtime/KWOObject.h\" reaches above classlib/core")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
