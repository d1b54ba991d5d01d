# tools/check-layers.cmake on small trees with planted violations, written here into the working folder
# (so that no planted file stands in the real tree): the build's check must refuse each violation,
# name each, and name nothing else.
# Run as: cmake -DTOP=<tree> -P tests/tools/check_layers_test.cmake
set(fixtures "${CMAKE_CURRENT_BINARY_DIR}/check_layers_fixtures")
set(failures "")

# Writes a fixture tree: pairs of a path in the tree and the file's text.
function(plant tree)
  file(REMOVE_RECURSE "${fixtures}/${tree}")
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files path text)
    file(WRITE "${fixtures}/${tree}/${path}" "${text}\n")
  endwhile()
endfunction()

# Runs the checker on the tree and compares: <expect> is PASS or FAIL, then the reported lines
# expected, exactly.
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
  string(REGEX MATCHALL "\n +[a-z][a-zA-Z0-9_/.]*: " reported "${out}")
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
plant(portable
  classlib/core/Clean.h "#pragma once\n#include <cstdint>"
  classlib/core/Clean.cpp "#include \"classlib/core/Clean.h\"\n#include <sys/stat.h>\n#include <unistd.h>\n#include <vector>"
  classlib/core/WinApi.h "#pragma once\n#include <shellapi.h>"
  classlib/core/FilesWindows.cpp "#include \"classlib/core/WinApi.h\"\n#include <shlobj.h>"
  classlib/core/Planted.cpp
  "#include \"classlib/core/Clean.h\"\n#include \"classlib/core/WinApi.h\"\n#include <ShellAPI.h>\n#include <shlobj.h>\n#include <processthreadsapi.h>\n  #  include <tchar.h>\n#include <string>"
  components/runtime/KWOListed.h "#pragma once\n#include \"classlib/visual/Controls.h\""
  components/runtime/KWOListed.cpp "#include \"components/runtime/KWOListed.h\"\n#include \"classlib/core/WinApi.h\""
  components/runtime/KWOPlanted.h "#pragma once\n#include \"classlib/core/Clean.h\"\n#include \"classlib/visual/Forms.h\"")
check(portable "components/runtime/KWOListed.cpp" FAIL
  "classlib/core/Planted.cpp: #include \"classlib/core/WinApi.h\""
  "classlib/core/Planted.cpp: #include <ShellAPI.h>"
  "classlib/core/Planted.cpp: #include <shlobj.h>"
  "classlib/core/Planted.cpp: #include <processthreadsapi.h>"
  "classlib/core/Planted.cpp: #  include <tchar.h>"
  "components/runtime/KWOPlanted.h: #include \"classlib/visual/Forms.h\"")
# Listed in WINDOWS_SOURCES (a header may be listed too), the same files are Windows files.
check(portable "classlib/core/Planted.cpp;components/runtime/KWOListed.cpp;components/runtime/KWOPlanted.h" PASS)

# Only classlib/core/WinApi.h includes <windows.h> or <commctrl.h>, Windows files included.
plant(sdk
  classlib/core/WinApi.h "#pragma once\n#include <windows.h>\n#include <commctrl.h>"
  components/runtime/KWOShellWindows.cpp "#include \"classlib/core/WinApi.h\"\n#include <Windows.h>")
check(sdk "" FAIL "components/runtime/KWOShellWindows.cpp: includes <windows.h>")

# A folder includes only the folders below it.
plant(upward classlib/core/Upward.cpp "#include \"components/runtime/KWOObject.h\"")
check(upward "" FAIL "classlib/core/Upward.cpp: #include \"components/runtime/KWOObject.h\" reaches above classlib/core")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
