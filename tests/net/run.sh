#!/usr/bin/env bash
# Network games between headless instances on 127.0.0.1, each bounded in
# time. The local TEAM game of team_lines.keys is split between a host (BLUE)
# and a guest (RED, with its own BLUE keys); played over the network it must
# be the local game again, key for key and screen for screen.
#
#   run.sh ZANTIL together   host, guest and two watchers on loopback
#   run.sh ZANTIL relay      through a relay that delays 60 ms +- 20 ms, with
#                            keys sent every third frame
#   run.sh ZANTIL cut        through a relay that cuts the line mid-game
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(realpath "$1")"
mode="$2"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "net $mode: $*" >&2
  for f in "$work"/*/stderr.txt; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}
cd "$work"
keys="$here/team_lines.keys"
session=(--seed=7 --date=12-18-2026 --clock=0)

# Runs zantil in folder $1 (made here) in the background, bounded in time.
start() {
  local dir="$1"
  shift
  mkdir -p "$dir/dumps"
  (cd "$dir" && timeout 120 "$bin" --display=none --dir=. --dump=end.bin "$@" \
      >stdout.txt 2>stderr.txt; echo $? >status.txt) &
  pids+=($!)
}
# The port the host in folder $1 listens on, once it says so.
port_of() {
  for _ in $(seq 100); do
    local port
    port="$(grep -o 'hosting on 127.0.0.1:[0-9]*' "$1/stdout.txt" 2>/dev/null | cut -d: -f2 || true)"
    [ -n "$port" ] && { echo "$port"; return; }
    sleep 0.1
  done
  fail "the host did not open its port"
}
# Waits until folder $1's text $2 shows $3 (up to 10 s).
wait_for() {
  for _ in $(seq 100); do grep -q "$3" "$1/$2" 2>/dev/null && return; sleep 0.1; done
  fail "$1 never said \"$3\""
}
finish() {
  wait
  pids=()
  for dir in "$@"; do
    [ "$(cat "$dir/status.txt")" = 0 ] || fail "$dir ended with status $(cat "$dir/status.txt")"
  done
}
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }
# Scripts with dumps only, for watchers.
dumps_only() { seq "$1" "$1" 40000 | awk '{ printf "%d dump=dumps/%06d.bin\n", $1, $1 }'; }


case "$mode" in
  together)
    python3 "$here/split_keys.py" "$keys" 4 host.keys guest.keys 100 40000
    dumps_only 100 >watch.keys
    start host --host=127.0.0.1:0 --code=KXRT --delay=4 "${session[@]}" --frames=40000 \
      --keys=../host.keys --record=rec.txt
    port="$(port_of host)"
    start watcher1 --watch=127.0.0.1:"$port" --code=kxrt --keys=../watch.keys
    start watcher2 --watch=127.0.0.1:"$port" --code=KXRT
    wait_for host stderr.txt "watching.*" 
    for _ in $(seq 100); do [ "$(grep -c watching host/stderr.txt)" -ge 2 ] && break; sleep 0.1; done
    start guest --join=127.0.0.1:"$port" --code=kxrt --keys=../guest.keys --record=rec.txt
    finish host guest watcher1 watcher2
    # The local game, the reference.
    mkdir local
    (cd local && "$bin" --display=none --dir=. "${session[@]}" --keys="$keys" --frames=40000 \
        --record=rec.txt --dump=end.bin >/dev/null 2>stderr.txt)
    # One game on every side: every 100th frame, the end, the records.
    [ "$(ls host/dumps | wc -l)" -ge 50 ] || fail "too few dumps"
    diff -r host/dumps guest/dumps >/dev/null || fail "the sides' dumps differ"
    diff -r host/dumps watcher1/dumps >/dev/null || fail "the watcher's dumps differ"
    for side in guest watcher1 watcher2 local; do same host/end.bin "$side/end.bin"; done
    same host/rec.txt guest/rec.txt
    diff <(grep -v '^#' local/rec.txt) <(grep -v '^#' host/rec.txt) >/dev/null ||
      fail "the merged keys are not the local game's"
    same host/ZANTIL.SCO local/ZANTIL.SCO
    # Both players' initials were filed.
    grep -q ABC host/ZANTIL.SCO && grep -q XYZ host/ZANTIL.SCO || fail "the initials are missing"
    # The guest kept the host's files to itself.
    [ ! -e guest/ZANTIL.KEY ] && [ ! -e guest/ZANTIL.SCO ] || fail "the guest wrote the host's files"
    # The record alone plays the game again.
    mkdir replay
    cp host/rec.txt.session/ZANTIL.* replay/ 2>/dev/null || true
    read -r -a options <host/rec.txt.session/options
    (cd replay && "$bin" --display=none --dir=. --keys=../guest/rec.txt --dump=end.bin \
        "${options[@]}" >/dev/null 2>stderr.txt)
    same host/end.bin replay/end.bin
    same host/ZANTIL.SCO replay/ZANTIL.SCO
    ;;
  relay)
    python3 "$here/split_keys.py" "$keys" 10 host.keys guest.keys 100 2500
    start host --host=127.0.0.1:0 --code=KXRT --delay=10 --window=3 "${session[@]}" \
      --frames=2500 --keys=../host.keys --record=rec.txt
    port="$(port_of host)"
    timeout 120 python3 "$here/relay.py" "$port" --delay=60 --jitter=20 --lifetime=100 >relay.txt &
    pids+=($!)
    wait_for . relay.txt "[0-9]"
    start guest --join=127.0.0.1:"$(head -1 relay.txt)" --code=KXRT --keys=../guest.keys --record=rec.txt
    wait "${pids[0]}" "${pids[2]}"
    kill "${pids[1]}" 2>/dev/null || true
    finish host guest
    diff -r host/dumps guest/dumps >/dev/null || fail "the sides' dumps differ"
    same host/end.bin guest/end.bin
    same host/rec.txt guest/rec.txt
    mkdir local2500
    (cd local2500 && "$bin" --display=none --dir=. "${session[@]}" --keys="$keys" --frames=2500 \
        --record=rec.txt --dump=end.bin >/dev/null 2>&1)
    same host/end.bin local2500/end.bin
    diff <(grep -v '^#' local2500/rec.txt) <(grep -v '^#' host/rec.txt) >/dev/null ||
      fail "the merged keys are not the local game's"
    ;;
  cut)
    python3 "$here/split_keys.py" "$keys" 10 host.keys guest.keys
    start host --host=127.0.0.1:0 --code=KXRT --delay=10 --realtime "${session[@]}" \
      --keys=../host.keys
    port="$(port_of host)"
    timeout 60 python3 "$here/relay.py" "$port" --delay=60 --jitter=20 --cut=6 --lifetime=50 >relay.txt &
    pids+=($!)
    wait_for . relay.txt "[0-9]"
    start guest --join=127.0.0.1:"$(head -1 relay.txt)" --code=KXRT --realtime --keys=../guest.keys
    wait "${pids[0]}" "${pids[2]}"
    kill "${pids[1]}" 2>/dev/null || true
    finish host guest
    for side in host guest; do
      grep -q "zantil: the connection was lost" "$side/stderr.txt" || fail "$side gave no message"
    done
    # The host shut down as a closed window does: its files are whole.
    [ "$(stat -c %s host/ZANTIL.KEY)" = 30 ] || fail "the host's key file is not whole"
    # (The score tables, untouched by a game, stay as they were: empty.)
    case "$(stat -c %s host/ZANTIL.SCO)" in 0|294) ;; *) fail "the host's score file is not whole" ;; esac
    ;;
  *) fail "unknown mode" ;;
esac
echo "net $mode: ok"
