#!/usr/bin/env python3
"""Checks the include graph of src/ against the layer order.

Layers, lowest first (a layer may include its own headers and those of the
layers below it; game, frontend and scores stand side by side and do not
include one another):

    platform <- display <- play <- game, frontend, scores <- shell

The hosts (hosts/NAME: headless, terminal, window, web) show the machine of
platform/ to a player. A host includes its own headers and platform's, never
another host's; only the shell (whose program entry chooses the host)
includes a host, and none of the game's layers does.

Prints one line for every include that points up or sideways and exits 1
when there is any.

    check_layers.py [SRC_DIR]      (default: the src/ beside this script)
"""

import os
import re
import sys

RANK = {
    "platform": 0,
    "display": 1,
    "play": 2,
    "game": 3,
    "frontend": 3,
    "scores": 3,
    "shell": 4,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to src/ ("hosts/NAME" for a host), or
    None outside the layers."""
    parts = path.replace(os.sep, "/").split("/")
    if parts[0] == "hosts" and len(parts) > 2:
        return "hosts/" + parts[1]
    return parts[0] if parts[0] in RANK else None


def why_not(own, other):
    """Why a file of layer `own` may not include one of layer `other`, or
    None when it may."""
    own_host, other_host = own.startswith("hosts/"), other.startswith("hosts/")
    if own_host and other_host:
        return f"{other} and {own} are two hosts"
    if own_host:
        return None if other == "platform" else f"{other} is no layer a host stands on"
    if other_host:
        return None if own == "shell" else f"{other} is a host, above {own}"
    if RANK[other] > RANK[own]:
        return f"{other} is above {own}"
    if RANK[other] == RANK[own]:
        return f"{other} and {own} stand side by side"
    return None


def resolve(src, including_dir, name):
    """The included file relative to src/: beside the including file first,
    as the compiler looks, then from src/ itself."""
    beside = os.path.normpath(os.path.join(including_dir, name))
    if os.path.exists(os.path.join(src, beside)):
        return beside
    return os.path.normpath(name)


def upward_includes(src):
    found = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, file), src)
            own = layer_of(path)
            if own is None:
                continue
            with open(os.path.join(src, path), encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = resolve(src, os.path.dirname(path), match.group(1))
                    other = layer_of(target)
                    if other is None or other == own:
                        continue
                    why = why_not(own, other)
                    if why is None:
                        continue
                    found.append(f"src/{path}:{number}: includes {target} ({why})")
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    found = upward_includes(src)
    for line in found:
        print(line)
    if found:
        print(f"layers: {len(found)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
