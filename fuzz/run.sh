#!/usr/bin/env bash
# Runs every fuzz target, starting from its seed corpus in corpus/NAME:
#
#   fuzz/run.sh BUILD                          20,000 inputs each
#   fuzz/run.sh BUILD -max_total_time=600      ten minutes each (any libFuzzer options)
#
# BUILD is a build folder configured with clang and -DZANTIL_FUZZ=ON. New
# inputs go to a temporary folder, so the corpus in the tree stays as it is;
# an input that fails is kept in the current folder (crash-*, leak-*) and
# the script fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shift
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-runs=20000)
status=0
for target in key_file score_file memory_image key_script command_line key_decoder net_message; do
  work="$(mktemp -d)"
  if "$build/bin/${target}_fuzz" "${options[@]}" "$work" "$here/corpus/$target" \
      >"$work/log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done' "$work/log" | tail -1)"
  else
    cat "$work/log" >&2
    echo "fuzz $target: FAILED" >&2
    status=1
  fi
  rm -rf "$work"
done
exit "$status"
