#!/usr/bin/env bash
# Plays every key script in this folder headless and prints one line per
# replay: its name and a SHA-256 over everything the run left behind (screen
# dumps, the final screen, the recording, the sound, the score and key files,
# the exit status). A change that is not meant to change the game keeps this
# output identical to expected.txt.
#
#   run.sh ZANTIL            print the hashes
#   run.sh ZANTIL --check    compare with expected.txt (the test)
#   run.sh ZANTIL --update   rewrite expected.txt
#   run.sh ZANTIL --keep=DIR print the hashes and keep every run's outputs in DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(realpath "$1")"
mode="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/hashes.txt"
: >"$out"
for keys in "$here"/*.keys; do
  name="$(basename "$keys" .keys)"
  dir="$work/$name"
  mkdir -p "$dir"
  status=0
  (cd "$dir" && "$bin" --display=none --seed=7 --date=12-18-2026 --dir=. \
      --keys="$keys" --frames=40000 --record=rec.txt --audio-out=sound.wav \
      --dump=end.bin >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$dir/status.txt"
  # Outputs in a fixed order, each file's name and hash.
  sum="$(cd "$dir" && find . -type f ! -name stderr.txt | LC_ALL=C sort |
         xargs sha256sum | sha256sum | cut -c1-16)"
  echo "$name $sum" >>"$out"
  [[ "$mode" == --keep=* ]] && mkdir -p "${mode#--keep=}" && cp -r "$dir" "${mode#--keep=}/"
done
case "$mode" in
  --check)
    if diff -u "$here/expected.txt" "$out"; then
      echo "replays: all identical"
    else
      echo "replays: output differs from expected.txt (see above)" >&2
      exit 1
    fi ;;
  --update) cp "$out" "$here/expected.txt"; cat "$out" ;;
  *) cat "$out" ;;
esac
