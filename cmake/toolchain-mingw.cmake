# Cross-compiling the product for 64-bit Windows with MinGW-w64.
# The POSIX-thread variant is required: the win32 variant has no std::thread
# or std::mutex, and GoogleTest does not build with it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine through the project's wrapper.
get_filename_component(_kestrum_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_kestrum_top}/tools/wine-run")

# Executables carry their C++ runtime: nothing but our own DLLs beside them.
set(_kestrum_link "-static -static-libgcc -static-libstdc++")
# The PE linker of binutils takes 5 to 15 seconds per test program; LLD's MinGW driver links the
# same objects in under a second. This compiler ignores -fuse-ld (its linker path is built in), so a
# specs file names LLD in place of the collect2 step; without the linker plugin, collect2 would only
# have passed the same arguments on.
find_program(_kestrum_lld ld.lld)
if(_kestrum_lld)
  string(APPEND _kestrum_link " -specs=${CMAKE_CURRENT_LIST_DIR}/mingw-lld.specs -fno-use-linker-plugin")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${_kestrum_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_kestrum_link}")
