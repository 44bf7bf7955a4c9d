#!/usr/bin/env bash
# What a waiting game costs: runs the window under a virtual X server and the
# terminal display under tmux, each left alone for a while (on the menu, and
# in a game played with no key), and prints the share of one core each used
# and its peak memory (VmHWM); then the window's time from launch to its
# first presented frame. The idle runs go side by side, and each figure is
# the program's own CPU time over the measured stretch. The launches go one
# at a time, each a second after the last one ended, as a player starts the
# game: started back to back, or beside other programs starting, every
# launch also waits for the X server to tear the last window down.
#
#   scripts/measure-idle.sh [ZANTIL] [SECONDS] [LAUNCHES] [BEFORE]
#
# ZANTIL defaults to build-release/bin/zantil, SECONDS to 20, LAUNCHES to 11.
# BEFORE, another build (of an earlier tree, say), is measured in the same
# runs: its idle runs beside ZANTIL's, its launches taking turns with them.
set -euo pipefail
bin="$(realpath "${1:-build-release/bin/zantil}")"
seconds="${2:-20}"
launches="${3:-11}"
before="${4:+$(realpath "$4")}"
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

# measure PID: "CPU-percent VmHWM-MB" over the stretch.
measure() {
  local pid="$1" t0 t1 hwm
  sleep "$settle"
  t0="$(cpu_ns "$pid")"
  sleep "$seconds"
  t1="$(cpu_ns "$pid")"
  hwm="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
  awk -v d="$((t1 - t0))" -v s="$seconds" -v k="$hwm" 'BEGIN { printf "%.2f %.1f\n", 100 * d / 1e9 / s, k / 1024 }'
}

window() {  # window DIR BIN KEYS
  mkdir -p "$1"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    "$2" --display=window --mute --dir="$1" --keys="$3" 2>"$1/stderr" &
  local pid=$!
  measure "$pid" >"$1/result"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

terminal() {  # terminal DIR BIN STYLE KEYS
  local session
  session="s$(basename "$1")"
  mkdir -p "$1"
  tmux -L "$tmux_socket" new-session -d -s "$session" -x 80 -y 25 \
    "exec '$2' --display=terminal --terminal=$3 --mute --dir='$1' --keys='$4' 2>'$1/stderr'"
  local pid
  pid="$(tmux -L "$tmux_socket" display-message -p -t "$session" '#{pane_pid}')"
  measure "$pid" >"$1/result"
  tmux -L "$tmux_socket" kill-session -t "$session" 2>/dev/null || true
}

# The builds measured: ZANTIL as "after", and BEFORE when given.
builds=(after)
declare -A binary=([after]="$bin")
if [ -n "$before" ]; then
  builds=(before after)
  binary[before]="$before"
fi
names=("window, menu" "window, playing" "terminal text, menu" "terminal text, playing"
  "terminal glyphs, playing")

runs=()
for build in "${builds[@]}"; do
  b="${binary[$build]}"
  for i in 0 1 2 3 4; do
    dir="$work/$build$i"
    case $i in
      0) window "$dir" "$b" "$work/menu.keys" & ;;
      1) window "$dir" "$b" "$work/play.keys" & ;;
      2) terminal "$dir" "$b" text "$work/menu.keys" & ;;
      3) terminal "$dir" "$b" text "$work/play.keys" & ;;
      4) terminal "$dir" "$b" glyphs "$work/play.keys" & ;;
    esac
    runs+=($!)
  done
done
wait "${runs[@]}"

if [ -n "$before" ]; then
  printf '%-26s %22s   %22s\n' "" "before" "after"
fi
for i in 0 1 2 3 4; do
  line="$(printf '%-26s' "${names[$i]}")"
  for build in "${builds[@]}"; do
    read -r cpu hwm <"$work/$build$i/result"
    line+="$(printf '   CPU %5.2f%% VmHWM %5.1f MB' "$cpu" "$hwm")"
  done
  echo "$line"
done

# launch BIN: milliseconds from launch to the window's first presented frame,
# which the window reports when ZANTIL_START_NS holds the launch time.
launch() {
  local dir="$work/launch"
  rm -rf "$dir"
  mkdir -p "$dir"
  ZANTIL_START_NS="$(date +%s%N)" DISPLAY=":$display" SDL_AUDIODRIVER=dummy \
    "$1" --display=window --mute --dir="$dir" --frames=3 2>&1 |
    sed -n 's/.*first frame presented \([0-9.]*\) ms.*/\1/p'
}

for build in "${builds[@]}"; do : >"$work/launches-$build"; done
for _ in $(seq "$launches"); do
  for build in "${builds[@]}"; do
    sleep 1
    launch "${binary[$build]}" >>"$work/launches-$build"
  done
done
for build in "${builds[@]}"; do
  sort -n "$work/launches-$build" | awk -v b="$build" -v several="${before:+1}" '
    NF { t[++k] = $1 }
    END {
      name = several ? " (" b ")" : ""
      if (k == 0) { printf "window, launch to first frame%s: not reported\n", name; exit }
      printf "window, launch to first frame%s: median %.1f ms (%.1f to %.1f ms, %d launches one at a time)\n",
        name, t[int((k + 1) / 2)], t[1], t[k], k
    }'
done
exit 0
