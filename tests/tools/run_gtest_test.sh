#!/usr/bin/env bash
# The test harness fails a test program that crashes, exits or hangs in the middle of a test, every
# time: tools/run-gtest runs the failing probe (failing_probe.cpp) in each failing mode again and
# again, and must report a failure on every run; with nothing to fail it must pass. A hang ends at
# the watchdog's limit (a few seconds here), naming the test that hung. A program that Wine ends
# before its main prints a line is run once more, and the retry recorded.
#   run_gtest_test.sh <top> <runs> <probe program> [<emulator>]
set -u
top=$1 runs=$2 probe=$3
runner=("$top/tools/run-gtest")
[ -n "${4:-}" ] && runner+=(--emulator "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

bad=0
if ! KESTRUM_PROBE=pass "${runner[@]}" "$probe" >"$work/pass.log" 2>&1; then
  echo "a probe whose tests all pass was reported failed:"
  cat "$work/pass.log"
  bad=1
fi
# mode, runs: a hang takes the watchdog's limit and the debugger's time, so it runs twice.
for case in "crash $runs" "exit $runs" "hang 2"; do
  read -r mode mode_runs <<<"$case"
  passed=0
  for _ in $(seq 1 "$mode_runs"); do
    if KESTRUM_PROBE=$mode KESTRUM_PROBE_RUN=$work KESTRUM_TEST_WATCHDOG=5 "${runner[@]}" "$probe" >"$work/$mode.log" 2>&1; then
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
done
# The hang's report names the test, and the call stacks when a debugger is installed.
if ! grep -q "hung in FailingProbe.Third" "$work/hang.log"; then
  echo "the watchdog's report does not name the hung test FailingProbe.Third:"
  cat "$work/hang.log"
  bad=1
fi
if { command -v gdb || command -v winedbg; } >/dev/null && ! grep -qE '^(#[0-9]|Backtrace:|=>)' "$work/hang.log"; then
  echo "the watchdog's report shows no call stack of the hung program:"
  cat "$work/hang.log"
  bad=1
fi
# Its process, by the name Linux keeps (15 characters), as under Wine, and by the mark of this run in
# its environment (another build's harness test may run a probe of the same name meanwhile).
probe_name=$(basename "$probe" .exe)
for p in $(pgrep "${probe_name:0:15}"); do
  if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "KESTRUM_PROBE_RUN=$work"; then
    echo "the hung probe still runs after the watchdog ended it"
    bad=1
  fi
done
# A program that ends before its main prints a line fails; under Wine, where that is how Wine's
# rare failures to start a program look, it is run once more, and the retry is recorded.
retries="$work/retries.log"
: >"$retries"
if KESTRUM_PROBE=early KESTRUM_RETRY_LOG=$retries "${runner[@]}" "$probe" >"$work/early.log" 2>&1; then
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
