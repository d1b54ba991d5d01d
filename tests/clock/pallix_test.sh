#!/usr/bin/env bash
# Pallix.exe for real under Wine: in a pseudo-terminal (a tmux pane), against simulated modules
# described per case by a settings file, checking the screen and the exit code; then once with
# its output redirected and no input, which must end by itself.
#   pallix_test.sh <Pallix.exe> <top of the tree>
set -u
pallix=$1
top=$2
source "$top/tools/wine-env.sh"
kestrum_wine_prefix || exit 1
kestrum_wine_env

work=$(mktemp -d)
sock="pallix-test-$$"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
screen=""
pane=""
rc=""

# The Windows name of a file here (drive Z: is the root).
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

# start_case <name> <settings text, empty for the built-in module> [arguments...]
start_case() {
  local name=$1 text=$2
  shift 2
  local cfg=""
  if [ -n "$text" ]; then
    printf '%s\n' "$text" >"$work/$name.cfg"
    cfg=$(windows_path "$work/$name.cfg")
  fi
  # The program starts once everything the pane shows is recorded (its raw output, from the first
  # byte): Wine's console may clear the pane late, even after the program's last line.
  tmux -L "$sock" new-session -d -x 120 -y 40 -s "$name" \
    "while [ ! -e '$work/$name.go' ]; do sleep 0.02; done; \
     KESTRUM_SIM_CONFIG='$cfg' KESTRUM_SIM_LOG='$(windows_path "$work/$name.log")' wine '$pallix' $*; r=\$?; \
     echo; echo EXIT=\$r; sleep 600"
  : >"$work/$name.raw"
  tmux -L "$sock" pipe-pane -t "$name" "cat >>'$work/$name.raw'"
  touch "$work/$name.go"
}

# What the pane has shown since the program started: its output stream as text (the console's
# cursor steps over blanks made blanks again, its other control sequences dropped), then the
# pane as it stands.
shown() {
  local name=$1
  perl -pe 's/\e\[(\d*)[CX]/" " x ($1 || 1)/ge; s/\e\[[0-9;]*[Hf]/\n/g; s/\e\[[0-9;?]*[A-Za-z]//g;
            s/\e\][^\a]*\a//g; s/\r/\n/g' "$work/$name.raw" 2>/dev/null
  tmux -L "$sock" capture-pane -p -t "$name" 2>/dev/null
}

# wait_screen <name> <text> <seconds>: true once the pane shows the text.
wait_screen() {
  local name=$1 text=$2 seconds=$3 i
  for ((i = 0; i < seconds * 10; ++i)); do
    screen=$(shown "$name")
    grep -qF -- "$text" <<<"$screen" && return 0
    sleep 0.1
  done
  return 1
}

fail() {
  echo "FAIL [$1]: $2"
  echo "---- screen ----"
  echo "$screen"
  echo "----------------"
  failures=$((failures + 1))
}

# finish_case <name>: waits for the program to end and takes its exit code.
finish_case() {
  local name=$1
  if ! wait_screen "$name" "EXIT=" 20; then
    fail "$name" "the program did not end"
    rc=""
  else
    rc=$(sed -n 's/^EXIT=\([0-9]*\).*/\1/p' <<<"$screen" | tail -n 1)
    pane=$(tmux -L "$sock" capture-pane -p -t "$name" 2>/dev/null)
  fi
  tmux -L "$sock" kill-session -t "$name" >/dev/null 2>&1
}

expect_screen() { grep -qF -- "$2" <<<"$screen" || fail "$1" "the screen lacks: $2"; }
expect_no_screen() { grep -qF -- "$2" <<<"$screen" && fail "$1" "the screen shows: $2"; }
# For a line longer than the pane is wide (one that holds a path under TMPDIR): the console breaks it
# itself, with a line break of its own where the pane ends, so the text is looked for with the
# screen's line breaks taken out.
expect_screen_joined() { grep -qF -- "$2" <<<"${screen//$'\n'/}" || fail "$1" "the screen lacks: $2"; }
# Exit codes pass through Wine modulo 256.
expect_exit() { [ "$rc" = "$(($2 & 255))" ] || fail "$1" "exit code '$rc', expected $2"; }

# run_case <name> <settings> [arguments...]: a case that ends by itself.
run_case() {
  start_case "$@"
  finish_case "$1"
}

three_modules='module z83 A-1
module Z83 B-2
module P717 C-3
fail Q717_SetLChannel 2 -107'

# No module at all: says so and ends with 0, as scripts expect.
run_case none '# no module'
expect_screen none "Pallix (версия 1.0)"
expect_screen none "Не найдено ни одного устройства типа Z83!!!"
expect_exit none 0

# A settings file that the simulation refuses: the reason names the file and the line, and
# there is no module to list.
run_case badsettings $'module Z83 A-1\nchannel 40 dc 1'
expect_screen_joined badsettings "badsettings.cfg:2: expected channel <physical channel 0-31>"
expect_screen badsettings "Не найдено ни одного устройства типа Z83!!!"
expect_exit badsettings 0

# Three modules, the first argument choosing one. The first (named in lower case) passes the
# model check and then fails in its configuration; the third is of another kind.
for arg in 0 -2 ""; do
  name="first${arg:-none}"
  run_case "$name" "$three_modules" $arg
  expect_screen "$name" "Список обнаруженных устройств типа Z83:"
  expect_screen "$name" "  1. Модуль R-717 (A-1)"
  expect_screen "$name" "  3. Плата  P-717 (C-3)"
  expect_screen "$name" "Текущее устройство [1]:"
  expect_screen "$name" "Серийный номер:        A-1"
  expect_screen "$name" "Ошибка настройки устройства -107:"
  expect_exit "$name" -107
done
run_case third "$three_modules" 5
expect_screen third "Текущее устройство [3]:"
expect_screen third "Модуль:                ???????"
expect_screen third "Версия микропрограммы: ???????"
expect_no_screen third "Серийный номер:        C-3"
expect_exit third -4
run_case badarg "$three_modules" abc
expect_screen badarg "Неверный номер устройства \"abc\""
expect_exit badarg -1002

# Failures before the device is open are failures, not success.
run_case createfails $'module Z83 A-1\nfail Q717_Create 1 -1'
expect_screen createfails "Ошибка создания описателя устройства!!!"
expect_exit createfails -1001
run_case openfails $'module Z83 A-1\nfail Q717_OpenDevice 1 -120'
expect_screen openfails "Ошибка установления связи с устройством -120:"
expect_exit openfails -120

# A clean run on the built-in module, ended by Esc.
start_case clean ""
wait_screen clean "нажмите клавишу 'ESCAPE'" 20 || fail clean "streaming did not start"
wait_screen clean " ..." 10 || fail clean "no progress line"
expect_screen clean "Серийный номер:        Z83-000117"
expect_screen clean "Версия микропрограммы: 2.5.1"
expect_screen clean "Версия библиотеки Q717Api: 1.2.3"
expect_screen clean "преобразователя Z83."
tmux -L "$sock" send-keys -t clean Escape
finish_case clean
expect_screen clean "Сбор данных остановлен успешно"
expect_exit clean 0

# After a clean run, a failing stop is the exit code.
start_case stopfails $'module Z83 S-1\nfail Q717_StreamsStop 2 -111'
wait_screen stopfails " ." 20 || fail stopfails "streaming did not start"
tmux -L "$sock" send-keys -t stopfails Escape
finish_case stopfails
expect_screen stopfails "Ошибка останова сбора данных -111:"
expect_exit stopfails -111

# No console: output to a file (in the OEM code page), input at its end, which counts as Esc.
timeout 30 wine "$pallix" </dev/null >"$work/out.txt" 2>&1
rc=$?
screen=$(iconv -f CP866 -t UTF-8 "$work/out.txt" 2>&1)
expect_exit redirected 0
expect_screen redirected "Сбор данных запущен."
expect_screen redirected "Сбор данных остановлен успешно"

# The configuration calls in their order, read from the simulation's call log; and the progress
# line: 16 short blocks print the entries of 1 to 15 dots and then the one of 15 blanks, which
# erases the dots; the 17th receive fails, so that the run ends with that line on the screen.
progress=$'module Z83 P-1\nfail Q717_Recv 17 -130'
for n in $(seq 1 16); do progress+=$'\n'"short_recv $n 1200"; done
run_case progress "$progress"
expect_screen progress "Ошибка приема данных -130:"
expect_exit progress -130
configuration=$(sed -n '/^Q717_GetDevInfo/,/^Q717_StreamsStart/p' "$work/progress.log" | sed '1d;$d')
expected='Q717_StreamsStop -> 0
Q717_SetRefFreq 48000000 -> 0
Q717_SetSyncMode 0 -> 0
Q717_SetSyncStartMode 0 -> 0
Q717_SetIntLineSource 8 -> 0
Q717_SetLChannelCount 3 -> 0
Q717_SetLChannel 0 0 1 0 0 -> 0
Q717_SetLChannel 1 4 1 0 0 -> 0
Q717_SetLChannel 2 6 1 0 0 -> 0
Q717_SetAdcFreq 500000.0 166666.0 -> 0
Q717_Configure 0 -> 0
Q717_StreamsEnable 1 -> 0'
[ "$configuration" = "$expected" ] || fail progress "the configuration calls were:
$configuration"
[ "$(grep -c '^Q717_ProcessData' "$work/progress.log")" = 16 ] || fail progress "not 16 blocks converted"
# The row as the pane draws it at the end.
progress_row=$(grep -B1 -F "Ошибка приема данных" <<<"$pane" | head -n 1)
[ -z "${progress_row// /}" ] || fail progress "the progress line shows '$progress_row', not 15 blanks"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all Pallix cases passed"
