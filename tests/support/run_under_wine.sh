#!/usr/bin/env bash
# How ctest starts a Windows test program: through Wine's loader, as the
# build's emulator, adding one line on standard error when the program ends
# with a failure status within a fifth of a second. A test program has not
# written its first line by then, so the line tells a start that Wine failed
# (with the loader's status) from a test that failed.
#   run_under_wine.sh <wine loader> <program> [<argument>...]
started=$EPOCHREALTIME
"$@"
status=$?
elapsed_us=$((${EPOCHREALTIME//[.,]/} - ${started//[.,]/}))
if [ "$status" -ne 0 ] && [ "$elapsed_us" -lt 200000 ]; then
  echo "run_under_wine: $2 ended after $((elapsed_us / 1000)) ms with status $status" >&2
fi
exit "$status"
