# Sourced by the scripts that run Windows programs under Wine. It owns the project's Wine
# prefix and the pieces around it: the display, the persistent wineserver, the locale.
#
# Two prefixes: the project's classic one (build/wine: visual styles off, the classic colours), the
# look the programs are tested in; and, with KESTRUM_WINE_STYLE=light, the same without those keys
# (build/wine-light), where Wine's "Light" visual style is on, for the tests of themed pixels.
#
#   kestrum_wine_env      exports the environment every wine call needs
#   kestrum_wine_prefix   creates and sets up the prefix once (safe when run concurrently)
#   kestrum_wine_start    prefix, a display (its own Xvfb when there is none), a persistent wineserver
#   kestrum_wine_stop     ends what kestrum_wine_start started (the wineserver, and the Xvfb by its pid)

_kestrum_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_kestrum_top=$(dirname "$_kestrum_tools")

kestrum_wine_style() {
  if [ "${KESTRUM_WINE_STYLE:-classic}" = light ]; then echo light; else echo classic; fi
}

kestrum_wine_env() {
  if [ "$(kestrum_wine_style)" = light ]; then
    export WINEPREFIX="${KESTRUM_WINEPREFIX_LIGHT:-$_kestrum_top/build/wine-light}"
  else
    export WINEPREFIX="${KESTRUM_WINEPREFIX:-$_kestrum_top/build/wine}"
  fi
  export WINEDEBUG="${KESTRUM_WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  # The programs' own systems run a Russian locale: ANSI code page 1251, OEM code page 866.
  export LANG=ru_RU.UTF-8
  unset LC_ALL
}

# A prefix is marked ready with the checksum of the registry settings it was made with, so that a
# change of those settings makes it anew.
_kestrum_prefix_stamp() {
  sha1sum "$_kestrum_tools/wine-prefix.reg" | cut -c1-40
}

_kestrum_prefix_ready() {
  [ "$(cat "$WINEPREFIX/.kestrum-ready" 2>/dev/null)" = "$(_kestrum_prefix_stamp)" ]
}

kestrum_wine_prefix() {
  kestrum_wine_env
  _kestrum_prefix_ready && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    _kestrum_prefix_ready && exit 0
    # A server still running on an older prefix would keep its registry in memory and write it back.
    wineserver -k >/dev/null 2>&1
    echo "Setting up the Wine prefix $WINEPREFIX (once; about 15 s)" >&2
    rm -rf "$WINEPREFIX"
    # A step that fails leaves the prefix unmarked, so that the next run builds it again.
    wineboot -i >/dev/null 2>&1 && wineserver -w || { echo "wineboot failed" >&2; exit 1; }
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" || exit 1
    local reg="$_kestrum_tools/wine-prefix.reg"
    if [ "$(kestrum_wine_style)" = light ]; then
      # The light prefix keeps Wine's own theme: the settings without the theme switch and the colours.
      reg="$WINEPREFIX.reg"
      awk '/^\[/ { skip = index($0, "ThemeManager]") || index($0, "Control Panel\\Colors]") } !skip' \
        "$_kestrum_tools/wine-prefix.reg" >"$reg" || exit 1
    fi
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 ||
      { echo "the prefix's registry settings could not be imported" >&2; exit 1; }
    wineserver -w
    _kestrum_prefix_stamp >"$WINEPREFIX/.kestrum-ready"
  ) 9>"$WINEPREFIX.lock"
}

# Starts Xvfb on a free display when DISPLAY is unset; sets KESTRUM_XVFB_PID. Xvfb picks the display
# itself and writes its number once it listens (-displayfd): servers started at once (two test
# programs on the light prefix's displays, say) would otherwise take the same free number, and one
# of their programs would run on the other's desktop.
kestrum_start_xvfb() {
  KESTRUM_XVFB_PID=
  [ -n "${DISPLAY:-}" ] && return 0
  local number n=
  number=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  KESTRUM_XVFB_PID=$!
  for _ in $(seq 1 100); do
    n=$(head -n 1 "$number")
    [ -n "$n" ] && break
    kill -0 "$KESTRUM_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number"
  if [ -n "$n" ] && kill -0 "$KESTRUM_XVFB_PID" 2>/dev/null; then
    export DISPLAY=":$n"
    return 0
  fi
  kill "$KESTRUM_XVFB_PID" 2>/dev/null
  KESTRUM_XVFB_PID=
  echo "could not start Xvfb" >&2
  return 1
}

kestrum_stop_xvfb() {
  if [ -n "${KESTRUM_XVFB_PID:-}" ]; then
    kill "$KESTRUM_XVFB_PID" 2>/dev/null
    wait "$KESTRUM_XVFB_PID" 2>/dev/null
    KESTRUM_XVFB_PID=
  fi
}

# A wineserver that outlives each program, with its output detached: otherwise every
# harness that captures output waits for the server's linger after each program.
kestrum_start_wineserver() {
  wineserver -p </dev/null >/dev/null 2>&1 || true
}

kestrum_wine_start() {
  kestrum_wine_prefix || return 1
  kestrum_start_xvfb || return 1
  kestrum_start_wineserver
  # Start Wine's background processes (services, the virtual desktop) detached from our
  # output now: started by a test program, they would inherit its pipe and hold CTest.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

kestrum_wine_stop() {
  kestrum_wine_env
  wineserver -k >/dev/null 2>&1 || true
  # A light prefix's server, when one was left running.
  if [ -d "$_kestrum_top/build/wine-light" ]; then
    (KESTRUM_WINE_STYLE=light; kestrum_wine_env; wineserver -k >/dev/null 2>&1 || true)
  fi
  kestrum_stop_xvfb
}
