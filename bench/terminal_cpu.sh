#!/usr/bin/env bash
# CPU of the terminal display while a SOLO game plays with no key: runs
# zantil in a detached tmux session of the given size, starts a NOVICE game,
# then reads the process's user + system time from /proc/PID/stat over 20 s.
#
#   bench/terminal_cpu.sh ZANTIL [text|glyphs|sextants] [COLUMNS ROWS]
set -euo pipefail
bin="$(realpath "$1")"
style="${2:-text}"
columns="${3:-80}"
rows="${4:-25}"
seconds=20
work="$(mktemp -d)"
session="zantil-cpu-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
tmux new-session -d -s "$session" -x "$columns" -y "$rows" \
  "$bin --display=terminal --terminal=$style --mute --dir=$work --seed=7"
sleep 2
pid="$(pgrep -P "$(tmux display-message -p -t "$session" '#{pane_pid}')" -x zantil ||
       tmux display-message -p -t "$session" '#{pane_pid}')"
# Title, then the score tables, then the menu: 1 starts a NOVICE game.
tmux send-keys -t "$session" Space
sleep 2
tmux send-keys -t "$session" Space
sleep 2
tmux send-keys -t "$session" 1
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
sleep "$seconds"
after="$(ticks)"
awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" -v st="$style" \
  -v c="$columns" -v r="$rows" \
  'BEGIN { printf "terminal %s %sx%s: %.2f%% of a core while playing\n", st, c, r, 100 * t / hz / s }'
