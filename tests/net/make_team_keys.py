#!/usr/bin/env python3
"""Finds, by trial, a key script for a local TEAM game at NOVICE that clears
lines in rounds 1 and 2 and ends with both players' initials; headless runs
are deterministic, so each trial is a replay from the first frame. It made
the play of team_lines.keys (60 steps; its end, Ctrl+Q, the initials and the
quit, was written by hand); it is kept to make another such script when the
game's timing changes:

    make_team_keys.py ZANTIL OUT.keys

Every STEP frames both pieces get their keys: BLUE's turns, moves and drop
first, then RED's. Each player's choice is the one whose well, seen in the
screen dump just before the next step, rates best (height, holes, bumps,
cleared rows), with the other player dropping straight down.
"""
import itertools
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

STEP = 150
# When the choice is rated: both pieces landed, the new ones not yet in the well.
LOOK = 80
FIRST = 400
KEYS = {1: {"rot": "Space", "left": "Left", "right": "Right", "drop": "Down"},
        2: {"rot": "0", "left": "4", "right": "6", "drop": "2"}}
START = [(100, "Space"), (200, "Space"), (300, "G"), (315, "1")]


def run(zantil, events, end):
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "k")
        with open(script, "w") as out:
            for frame, item in sorted(events + [(end, "dump=end.bin")], key=lambda e: e[0]):
                out.write("%d %s\n" % (frame, item))
        subprocess.run([zantil, "--display=none", "--seed=7", "--date=12-18-2026", "--dir=.",
                        "--clock=0", "--keys=" + script, "--frames=%d" % (end + 1)],
                       cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "end.bin"), "rb") as f:
            return f.read()


def grid(dump):
    """Well rows 3..20 (the top rows hold the new pieces), True where a block is."""
    return [[dump[((row + 1) * 80 + 5 + 2 * c) * 2] >= 224 for c in range(1, 11)]
            for row in range(3, 21)]


def lettered(dump):
    """Big letters in BLUE's well: a game over or a round's end."""
    return any(160 <= dump[(row * 80 + column) * 2] <= 211
               for row in range(2, 22) for column in range(7, 27))


def rating(before, after):
    cells = lambda g: sum(map(sum, g))
    cleared = max(0, round((cells(before) + 8 - cells(after)) / 10))
    heights, holes = [], 0
    for c in range(10):
        column = [after[r][c] for r in range(len(after))]
        top = column.index(True) if True in column else len(column)
        heights.append(len(column) - top)
        holes += sum(1 for r in range(top, len(column)) if not column[r])
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return 0.76 * cleared * 10 - 0.51 * sum(heights) - 0.36 * holes * 4 - 0.18 * bumps, cleared


def moves(player, turns, shift, at):
    k = KEYS[player]
    items = [k["rot"]] * turns + [k["left"] if shift < 0 else k["right"]] * abs(shift) + [k["drop"]]
    return [(at + i, item) for i, item in enumerate(items)]


def main():
    zantil, out_path = sys.argv[1], sys.argv[2]
    events = list(START)
    cleared_total = 0
    pool = ThreadPoolExecutor(max_workers=6)
    at = FIRST
    for step in range(int(os.environ.get("STEPS", "40"))):
        before = grid(run(zantil, events, at))
        chosen = {}
        for player, shifts in ((1, range(-2, 9)), (2, range(-7, 4))):
            other = 3 - player
            def trial(choice):
                turns, shift = choice
                mine = moves(player, turns, shift, at if player == 1 else at + 14)
                theirs = chosen.get(other) or moves(other, 0, 0, at + 14 if other == 2 else at)
                trial_events = events + mine + theirs
                dump = run(zantil, trial_events, at + LOOK)
                if lettered(dump):
                    # Play on: a new round has blocks falling again, a
                    # finished game still shows its letters.
                    later = run(zantil, trial_events, at + STEP + 900)
                    return (1e6 if not lettered(later) else -1e9), mine
                return rating(before, grid(dump))[0], mine
            choices = list(itertools.product(range(4), shifts))
            results = list(pool.map(trial, choices))
            chosen[player] = max(results, key=lambda r: r[0])[1]
        events += chosen[1] + chosen[2]
        _, cleared = rating(before, grid(run(zantil, events, at + LOOK)))
        cleared_total += cleared
        print("step", step, "frame", at, "rows cleared so far", cleared_total, flush=True)
        at += STEP
    with open(out_path, "w") as out:
        out.write("# a TEAM game at NOVICE that clears rows (made by make_team_keys.py)\n")
        for frame, item in sorted(events, key=lambda e: e[0]):
            out.write("%d %s\n" % (frame, item))


main()
