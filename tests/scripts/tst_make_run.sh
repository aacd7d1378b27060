#!/usr/bin/env bash
# `make run` without a graphical session stops at once and says why, before installing or
# building anything; a platform named in QT_QPA_PLATFORM that needs no display goes on.
# Usage: tst_make_run.sh SOURCE_DIR
set -uo pipefail
failures=0
# A build folder nobody can make, root included: whatever gets past the check fails at once.
never_built=/dev/null/velmora-build

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  timeout 300 make --no-print-directory -C "$1" run BUILD_DIR=$never_built 2>&1)
status=$?
if [ $status -eq 0 ] || [[ "$output" != "make run opens the application's window: it needs a graphical session,"* ]] \
  || [[ "$output" == *"$never_built"* ]]; then
  echo "FAIL: without a display: exit $status, output: $output"
  failures=$((failures + 1))
else
  echo "PASS: without a display"
fi

output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
  timeout 300 make --no-print-directory -C "$1" run BUILD_DIR=$never_built 2>&1)
if [[ "$output" == *"graphical session"* ]] || [[ "$output" != *"$never_built"* ]]; then
  echo "FAIL: an offscreen platform is stopped: $output"
  failures=$((failures + 1))
else
  echo "PASS: an offscreen platform goes on"
fi

[ "$failures" -eq 0 ]
