#!/usr/bin/env bash
# The test harness fails a test program that crashes, exits or hangs in the middle of a test, every
# time: tools/run-gtest runs the failing probe (failing_probe.cpp) in each failing mode again and
# again, and must report a failure on every run; with nothing to fail it must pass. A hang ends at
# the watchdog's limit (5 s here, more on a busy machine), naming the test that hung and, in its
# call stacks, the function that waits; under Wine a hang on a critical section too, whose waits
# Wine keeps reporting. A runner that never starts the program is ended with what it started. A
# program that Wine ends before its main prints a line is run once more, and the retry recorded.
#   run_gtest_test.sh <top> <runs> <probe program> [<emulator>]
set -u
top=$1 runs=$2 probe=$3
here=$(cd "$(dirname "$0")" && pwd)
runner=("$top/tools/run-gtest")
[ -n "${4:-}" ] && runner+=(--emulator "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

bad=0
# A run of tools/run-gtest that takes this long has hung itself (the watchdog's limit is a few
# seconds here); it is ended, and fails the test.
guard=150
# guarded <log> <command...>: the command's exit code, its output in the log and its time in
# elapsed; a run that reaches the guard is reported.
guarded() {
  local log=$1 start=$SECONDS rc
  shift
  timeout -k 10 "$guard" "$@" >"$log" 2>&1
  rc=$?
  elapsed=$((SECONDS - start))
  if [ "$elapsed" -ge "$guard" ]; then
    echo "tools/run-gtest did not end within $guard s ($*); the end of its output:"
    tail -n 20 "$log"
    bad=1
  fi
  return "$rc"
}

# The stacks of a hang name the function that waits, when a debugger is installed.
debugger=gdb
[ -n "${4:-}" ] && debugger=winedbg

if ! guarded "$work/pass.log" env KESTRUM_PROBE=pass "${runner[@]}" "$probe"; then
  echo "a probe whose tests all pass was reported failed:"
  cat "$work/pass.log"
  bad=1
fi
# The watchdog's limit for the hung probes: it counts the program's start, which under Wine takes
# seconds on a busy machine, so it is twice what the passing run took, and at least 5 s.
limit=$((2 * elapsed > 5 ? 2 * elapsed : 5))
# mode, runs: a hang takes the watchdog's limit and the debugger's time, so it runs twice; under
# Wine, a hang on a critical section once more.
cases=("crash $runs" "exit $runs" "hang 2")
[ -n "${4:-}" ] && cases+=("lock 1")
for case in "${cases[@]}"; do
  read -r mode mode_runs <<<"$case"
  passed=0
  for _ in $(seq 1 "$mode_runs"); do
    if guarded "$work/$mode.log" env KESTRUM_PROBE="$mode" KESTRUM_PROBE_RUN="$work" KESTRUM_TEST_WATCHDOG=$limit \
      "${runner[@]}" "$probe"; then
      passed=$((passed + 1))
      cp "$work/$mode.log" "$work/$mode.passed.log"
    fi
  done
  if [ "$passed" -gt 0 ]; then
    echo "a probe that ends with \"$mode\" in its third test passed $passed of $mode_runs runs; the last such run:"
    cat "$work/$mode.passed.log"
    bad=1
  else
    echo "\"$mode\": failed all $mode_runs runs, as it must ($(grep -m 1 'FAILED' "$work/$mode.log"))"
  fi
  [ "$mode" = hang ] || [ "$mode" = lock ] || continue
  # The hang's report names the test, and the function that waits in the call stacks.
  if ! grep -q "hung in FailingProbe.Third" "$work/$mode.log"; then
    echo "the watchdog's report of \"$mode\" does not name the hung test FailingProbe.Third:"
    cat "$work/$mode.log"
    bad=1
  fi
  if command -v "$debugger" >/dev/null && ! grep -q 'FailingProbe_Third_Test::TestBody' "$work/$mode.log"; then
    echo "the call stacks of \"$mode\" do not name the function that waits, FailingProbe_Third_Test::TestBody:"
    cat "$work/$mode.log"
    bad=1
  fi
done
# Its process, by the name Linux keeps (15 characters), as under Wine, and by the mark of this run in
# its environment (another build's harness test may run a probe of the same name meanwhile).
probe_name=$(basename "$probe" .exe)
for p in $(pgrep "${probe_name:0:15}"); do
  if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "KESTRUM_PROBE_RUN=$work"; then
    echo "the hung probe still runs after the watchdog ended it"
    bad=1
  fi
done

# A runner that never starts the program: the watchdog says so, and ends the runner and the
# process it waits on (found by their mark).
if guarded "$work/runner.log" env KESTRUM_PROBE_RUN="$work/runner" KESTRUM_TEST_WATCHDOG=5 \
  "$top/tools/run-gtest" --emulator "$here/stuck_runner.sh" "$probe"; then
  echo "a run whose runner never starts the program passed:"
  cat "$work/runner.log"
  bad=1
elif ! grep -q "hung before the program started" "$work/runner.log"; then
  echo "the watchdog's report of a runner that never starts the program does not say so:"
  cat "$work/runner.log"
  bad=1
else
  echo "a stuck runner: failed in $elapsed s, as it must ($(grep -m 1 'FAILED' "$work/runner.log"))"
fi
left=$(grep -lzxF "KESTRUM_PROBE_RUN=$work/runner" /proc/[0-9]*/environ 2>/dev/null)
if [ -n "$left" ]; then
  echo "the stuck runner's processes still run after the watchdog ended the run:"
  for p in $left; do p=${p#/proc/}; ps -o pid=,args= -p "${p%/environ}"; done
  bad=1
fi

# A program that ends before its main prints a line fails; under Wine, where that is how Wine's
# rare failures to start a program look, it is run once more, and the retry is recorded.
retries="$work/retries.log"
: >"$retries"
if guarded "$work/early.log" env KESTRUM_PROBE=early KESTRUM_RETRY_LOG="$retries" "${runner[@]}" "$probe"; then
  echo "a probe that exits before its main passed:"
  cat "$work/early.log"
  bad=1
fi
expected_retries=0
[ -n "${4:-}" ] && expected_retries=1
if [ "$(grep -c 'before its main printed a line (exit code 3)' "$retries")" != "$expected_retries" ]; then
  echo "a probe that exits before its main was not retried $expected_retries time(s) as recorded; the log:"
  cat "$work/early.log" "$retries" 2>/dev/null
  bad=1
fi
leftovers=$(find "$work" -name '*.gtest.xml' | wc -l)
if [ "$leftovers" -gt 0 ]; then
  echo "tools/run-gtest left $leftovers report files behind"
  bad=1
fi
exit $bad
