# Sourced by ./run, ./test, tools/bench and tools/fuzz: configures one build folder of the tree.
#   kestrum_configure <config>    config: windows | native | tsan | fuzz | bench; build/<config>
kestrum_configure() {
  local config=$1 dir="$_kestrum_top/build/$1"
  local args=(-S "$_kestrum_top" -B "$dir" -G Ninja -Wno-dev)
  case "$config" in
    windows) args+=(-DCMAKE_TOOLCHAIN_FILE="$_kestrum_top/cmake/toolchain-mingw.cmake"
                    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
                    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG") ;;
    # -g1: the line tables a sanitizer's report names places with, without the variables' records,
    # which take a tenth of a file's compile time.
    native|tsan) args+=(-DKESTRUM_CONFIG="$config" -DCMAKE_BUILD_TYPE=Debug
                        -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
                        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1") ;;
    # -O1 -g1 as the sanitized test builds: what the sanitizers advise, line tables for their
    # reports, and about half the compile time of -O2 -g (./test builds the fuzz programs too).
    fuzz) args+=(-DKESTRUM_CONFIG=fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo
                 -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1") ;;
    bench) args+=(-DKESTRUM_CONFIG=bench -DCMAKE_BUILD_TYPE=Release
                  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
                  -DCMAKE_CXX_FLAGS_RELEASE="-O3 -march=x86-64-v2 -DNDEBUG") ;;
    *) echo "unknown configuration $config" >&2; return 2 ;;
  esac
  # Configured every time (a second or two): folders appear as the tree grows, and the
  # root CMakeLists.txt adds the ones that exist.
  cmake "${args[@]}" >/dev/null || return 1
}

kestrum_build() {
  local config=$1; shift
  kestrum_configure "$config" && cmake --build "$_kestrum_top/build/$config" "$@"
}
