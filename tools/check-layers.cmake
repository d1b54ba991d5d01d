# Fails the build when a source file includes a project folder above its own layer, or when a portable
# file includes a Windows header (see "Portable files" below).
# Includes of project files are written from the top of the tree: #include "classlib/core/Classes.h".
# Run as: cmake -DTOP=<tree> "-DPORTABLE_FOLDERS=<folder;...>" "-DWINDOWS_FILES=<file;...>"
#               -P tools/check-layers.cmake
# (the root CMakeLists.txt passes its KESTRUM_PORTABLE_FOLDERS and the WINDOWS_SOURCES of every
# kestrum_library, as paths from the top of the tree).

# Each layer and the folders its files may include (its own folder always included).
set(allowed_classlib/core     "")
set(allowed_classlib/visual   "classlib/core")
set(allowed_devices/sim       "")
set(allowed_devices/q717api   "devices/sim;devices/r717api")
set(allowed_devices/r717api   "devices/sim")
set(allowed_components/runtime  "classlib")
set(allowed_components/graphics "classlib;components/runtime")
set(allowed_components/controls "classlib;components/runtime;components/graphics")
set(allowed_components/memo     "classlib;components/runtime;components/graphics;components/controls")
set(allowed_app   "classlib;components;devices/q717api;devices/r717api")
set(allowed_clock "devices/q717api;devices/r717api")
set(layers classlib/core classlib/visual devices/sim devices/q717api devices/r717api
           components/runtime components/graphics components/controls components/memo app clock)
set(project_roots app clock components classlib devices)
# The one way into the Windows SDK (see the rule at the end): any layer's Windows files may include it.
set(sdk_header classlib/core/WinApi.h)

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE files "${TOP}/${layer}/*.h" "${TOP}/${layer}/*.hpp" "${TOP}/${layer}/*.cpp" "${TOP}/${layer}/*.rc")
  foreach(file ${files})
    # "..." and <...> alike: a project header named with angle brackets is no way around the rule.
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" inc "${line}")
      string(REGEX MATCH "^[^/]+" root "${inc}")
      list(FIND project_roots "${root}" is_project)
      if(is_project EQUAL -1)
        continue()  # a file of the same folder, or a system header
      endif()
      set(ok FALSE)
      if(inc STREQUAL sdk_header)
        set(ok TRUE)
      endif()
      foreach(prefix ${layer} ${allowed_${layer}})
        string(LENGTH "${prefix}/" plen)
        string(SUBSTRING "${inc}" 0 ${plen} head)
        if(head STREQUAL "${prefix}/")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH rel "${TOP}" "${file}")
        string(APPEND violations "  ${rel}: #include \"${inc}\" reaches above ${layer}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Only classlib/core/WinApi.h includes <windows.h> and the common-control header it brings: every
# other file of the tree (tests, fuzzers and benchmarks too) includes WinApi.h, which takes back the
# SDK macros that would rename class-library names.
foreach(root ${project_roots} tests fuzz bench)
  file(GLOB_RECURSE files "${TOP}/${root}/*.h" "${TOP}/${root}/*.hpp" "${TOP}/${root}/*.cpp" "${TOP}/${root}/*.c")
  foreach(file ${files})
    if(file STREQUAL "${TOP}/${sdk_header}")
      continue()
    endif()
    file(STRINGS "${file}" lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([Ww][Ii][Nn][Dd][Oo][Ww][Ss]|[Cc][Oo][Mm][Mm][Cc][Tt][Rr][Ll])\\.[Hh][\">]")
    if(lines)
      file(RELATIVE_PATH rel "${TOP}" "${file}")
      string(APPEND violations "  ${rel}: includes <windows.h> or <commctrl.h>; include \"${sdk_header}\" instead\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Layering violations (a folder includes only the folders below it):\n${violations}")
endif()

# Portable files. In a portable folder (built natively too), only Windows files include the Windows SDK,
# classlib/core/WinApi.h (the SDK's one door) or classlib/visual. A Windows file is one named
# *Windows.cpp/.h, one listed in WINDOWS_SOURCES of its folder's kestrum_library, or a header named as
# one listed there (KWOCheckBox.h beside KWOCheckBox.cpp). WinApi.h itself is the one file exempt.
# The SDK headers are told by name: the ones a program of this kind reaches for, with the families
# of names no POSIX or C++ header shares (win*.h, *api.h, ole*.h, ...), and the Microsoft C
# runtime's own headers (io.h, tchar.h, ...). Resource scripts (.rc) are Windows files by nature.
set(sdk_headers  # one regular expression a line: CMake's take few groups
  "win[a-z0-9_.]*|ws2[a-z0-9_]*|[a-z0-9]+api[0-9]*|[a-z0-9]+apiset|minwindef|minwinbase|basetsd|guiddef|initguid"
  "ole[a-z0-9]*|obj[a-z]*|oaidl|ocidl|unknwn[a-z]*|comdef|comip|comutil|cguid|propidl|propkey|propsys|servprov"
  "commctrl|commdlg|commoncontrols|cderr|dlgs|dde|ddeml|richedit|richole|imm|usp10|uxtheme|vssym32|vsstyle"
  "shlobj|shellapi|shlwapi|shobjidl|shtypes|shfolder|shlguid|shldisp|knownfolders|urlmon|exdisp|mshtml|htmlhelp"
  "mmsystem|mmreg|mmdeviceapi|mmddk|dsound|dinput|dshow|msacm|gdiplus[a-z]*|d2d1[a-z0-9_]*|dwrite[a-z0-9_]*"
  "d3d[a-z0-9_]*|dxgi[a-z0-9_]*|wincodec|lm[a-z]*|tlhelp32|psapi|dbghelp|imagehlp|setupapi|cfgmgr32"
  "hidsdi|hidpi|hidusage|hidclass|dbt|iphlpapi|userenv|sddl|aclapi|aclui|ntsecapi|security|bcrypt|strsafe"
  "intsafe|mapi|wtsapi32|powrprof|virtdisk|msi|mscoree|evntrace"
  "io|direct|conio|process|tchar|crtdbg|share|excpt|mbstring|mbctype|intrin|specstrings|sal")
set(windows_files ${WINDOWS_FILES})
foreach(file ${WINDOWS_FILES})
  if(file MATCHES "^(.*)\\.(cpp|cc|c)$")
    list(APPEND windows_files "${CMAKE_MATCH_1}.h" "${CMAKE_MATCH_1}.hpp")
  endif()
endforeach()
set(violations "")
foreach(folder ${PORTABLE_FOLDERS})
  file(GLOB_RECURSE files RELATIVE "${TOP}" "${TOP}/${folder}/*.h" "${TOP}/${folder}/*.hpp" "${TOP}/${folder}/*.cpp")
  foreach(file ${files})
    list(FIND windows_files "${file}" listed)
    if(file MATCHES "Windows\\.(h|hpp|cpp)$" OR NOT listed EQUAL -1 OR file STREQUAL "classlib/core/WinApi.h")
      continue()
    endif()
    file(STRINGS "${TOP}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" inc "${line}")
      string(TOLOWER "${inc}" name)
      set(windows_header FALSE)
      foreach(sdk ${sdk_headers})
        if(name MATCHES "^(${sdk})\\.h$")
          set(windows_header TRUE)
        endif()
      endforeach()
      if(windows_header OR inc MATCHES "^classlib/(visual/|core/WinApi\\.h$)")
        string(STRIP "${line}" line)
        string(APPEND violations "  ${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Windows includes in portable files (only a file named *Windows.cpp/.h or listed in "
                      "WINDOWS_SOURCES includes the Windows SDK, WinApi.h or classlib/visual):\n${violations}")
endif()
