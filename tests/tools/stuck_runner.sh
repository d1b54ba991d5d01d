#!/usr/bin/env bash
# A runner that never starts the program it is given, as tools/wine-run when its display or Wine's
# first steps never come up: it waits for ever on a process of its own. The harness test
# (run_gtest_test.sh) gives it to tools/run-gtest in place of the real runner.
sleep 3600 &
wait
