#!/usr/bin/env bash
# The test harness fails a test program that crashes or exits in the middle of a test, every time:
# tools/run-gtest runs the failing probe (failing_probe.cpp) in each failing mode again and again,
# and must report a failure on every run; with nothing to fail it must pass.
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
for mode in crash exit; do
  passed=0
  for _ in $(seq 1 "$runs"); do
    if KESTRUM_PROBE=$mode "${runner[@]}" "$probe" >"$work/$mode.log" 2>&1; then
      passed=$((passed + 1))
      cp "$work/$mode.log" "$work/$mode.passed.log"
    fi
  done
  if [ "$passed" -gt 0 ]; then
    echo "a probe that ends with \"$mode\" in its third test passed $passed of $runs runs; the last such run:"
    cat "$work/$mode.passed.log"
    bad=1
  else
    echo "\"$mode\": failed all $runs runs, as it must ($(grep -m 1 'FAILED' "$work/$mode.log"))"
  fi
done
leftovers=$(find "$work" -name '*.gtest.xml' | wc -l)
if [ "$leftovers" -gt 0 ]; then
  echo "tools/run-gtest left $leftovers report files behind"
  bad=1
fi
exit $bad
