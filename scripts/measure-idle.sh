#!/usr/bin/env bash
# What a waiting game costs: runs the window under a virtual X server and the
# terminal display under tmux, each left alone for a while (on the menu, and
# in a game played with no key), and prints the share of one core each used,
# its peak memory (VmHWM); then the window's time from launch to its first
# presented frame. The idle runs go side by side, and each figure is the
# program's own CPU time over the measured stretch. The launches go one at a
# time, each a second after the last one ended, as a player starts the game:
# started back to back, or beside other programs starting, every launch also
# waits for the X server to tear the last window down.
#
#   scripts/measure-idle.sh [ZANTIL] [SECONDS] [LAUNCHES]
#
# ZANTIL defaults to build-release/bin/zantil, SECONDS to 20, LAUNCHES to 11.
set -euo pipefail
bin="$(realpath "${1:-build-release/bin/zantil}")"
seconds="${2:-20}"
launches="${3:-11}"
settle=6  # the game is on the menu, or playing, by then
for tool in Xvfb tmux; do
  command -v "$tool" >/dev/null || { echo "measure-idle: $tool is missing (scripts/deps.sh --measure)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
tmux_socket="zantil-measure-$$"
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Past the title onto the menu; a NOVICE game from the menu.
printf '100 Space\n200 Space\n' >"$work/menu.keys"
printf '100 Space\n200 Space\n300 1\n' >"$work/play.keys"

# A free display number for the virtual X server.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done

# A process's CPU time in nanoseconds: the scheduler's own count where the
# kernel keeps it (a clock tick is 0.05% of 20 s), else user + system ticks.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{print $1}' "/proc/$1/schedstat"
  else
    sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f", ($12 + $13) * 1e9 / hz}'
  fi
}

# measure NAME PID: CPU share over the stretch and the peak memory.
measure() {
  local name="$1" pid="$2" t0 t1 hwm
  sleep "$settle"
  t0="$(cpu_ns "$pid")"
  sleep "$seconds"
  t1="$(cpu_ns "$pid")"
  hwm="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
  awk -v n="$name" -v d="$((t1 - t0))" -v s="$seconds" -v k="$hwm" \
    'BEGIN { printf "%-26s CPU %5.2f%%   VmHWM %6.1f MB\n", n, 100 * d / 1e9 / s, k / 1024 }'
}

window() {  # window NAME KEYS
  local dir="$work/$1"
  mkdir -p "$dir"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    "$bin" --display=window --mute --dir="$dir" --keys="$2" 2>"$dir/stderr" &
  local pid=$!
  measure "$1" "$pid" >"$dir/result"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# launch: milliseconds from launch to the window's first presented frame, the
# window reporting it when ZANTIL_START_NS holds the launch time.
launch() {
  local dir="$work/launch"
  rm -rf "$dir"
  mkdir -p "$dir"
  ZANTIL_START_NS="$(date +%s%N)" DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    "$bin" --display=window --mute --dir="$dir" --frames=3 2>&1 |
    sed -n 's/.*first frame presented \([0-9.]*\) ms.*/\1/p'
}

terminal() {  # terminal NAME STYLE KEYS
  local dir="$work/$1" session="${1//[^a-z]/-}"
  mkdir -p "$dir"
  tmux -L "$tmux_socket" new-session -d -s "$session" -x 80 -y 25 \
    "exec '$bin' --display=terminal --terminal=$2 --mute --dir='$dir' --keys='$3' 2>'$dir/stderr'"
  local pid
  pid="$(tmux -L "$tmux_socket" display-message -p -t "$session" '#{pane_pid}')"
  measure "$1" "$pid" >"$dir/result"
  tmux -L "$tmux_socket" kill-session -t "$session" 2>/dev/null || true
}

runs=()
window "window, menu" "$work/menu.keys" &
runs+=($!)
window "window, playing" "$work/play.keys" &
runs+=($!)
terminal "terminal text, menu" text "$work/menu.keys" &
runs+=($!)
terminal "terminal text, playing" text "$work/play.keys" &
runs+=($!)
terminal "terminal glyphs, playing" glyphs "$work/play.keys" &
runs+=($!)
wait "${runs[@]}"
for name in "window, menu" "window, playing" "terminal text, menu" "terminal text, playing" \
  "terminal glyphs, playing"; do
  cat "$work/$name/result"
done

times=()
for _ in $(seq "$launches"); do
  sleep 1
  times+=("$(launch)")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$launches" '
  NF { t[++k] = $1 }
  END {
    if (k == 0) { print "window, launch to first frame: not reported"; exit }
    printf "window, launch to first frame: median %.1f ms (%.1f to %.1f ms, %d launches one at a time)\n",
      t[int((k + 1) / 2)], t[1], t[k], k
  }'
exit 0
