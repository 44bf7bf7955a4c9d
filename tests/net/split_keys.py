#!/usr/bin/env python3
"""Splits a key script of a local TEAM game between the two sides of a
network game that must play it again, key for key:

    split_keys.py IN DELAY HOST_OUT GUEST_OUT [DUMP_EVERY LAST_FRAME]

RED's keys ("4", "6", "2", "8", "0") go to the guest as its own BLUE keys
(the cursor keys and Space), which it sends as RED's; BLUE's keys and Space
stay with the host; the other keys (letters, Enter) go to each side in turn,
as two people at one keyboard would share them. A key the game received at
frame F is pressed DELAY frames earlier, so that it takes effect at F. With
DUMP_EVERY, both scripts dump the screen every DUMP_EVERY frames up to
LAST_FRAME into dumps/FRAME.bin; the script's own dumps are left out.
"""
import sys

RED_AS_GUEST_BLUE = {"4": "Left", "6": "Right", "2": "Down", "8": "Up", "0": "Space"}
HOST_ONLY = {"Left", "Right", "Down", "Up", "Space", "Q"}


def main():
    source, delay, host_out, guest_out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    every = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    last = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    host, guest = [], []
    turn = 0
    for line in open(source):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        frame = int(words[0])
        for item in words[1:]:
            if "=" in item:
                continue
            at = frame - delay
            if item in RED_AS_GUEST_BLUE:
                guest.append((at, RED_AS_GUEST_BLUE[item]))
            elif item in HOST_ONLY:
                host.append((at, item))
            else:
                (host if turn % 2 == 0 else guest).append((at, item))
                turn += 1
    for side in (host, guest):
        if every:
            side.extend((f, "dump=dumps/%06d.bin" % f) for f in range(every, last + 1, every))
        side.sort(key=lambda event: event[0])
    for path, side in ((host_out, host), (guest_out, guest)):
        with open(path, "w") as out:
            for frame, item in side:
                out.write("%d %s\n" % (frame, item))


main()
