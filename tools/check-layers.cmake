# Fails the build when a source file includes a project folder above its own layer.
# Includes of project files are written from the top of the tree: #include "classlib/core/Classes.h".
# Run as: cmake -DTOP=<tree> -P tools/check-layers.cmake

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
