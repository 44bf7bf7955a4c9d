#!/usr/bin/env python3
"""Measures how well the score and key files survive faults, load and bad input.

  scripts/measure-saves.py BUILD [--sanitized BUILD] [--fuzz-build BUILD]
                           [--rounds N] [--random-kills N] [--soak N] [--fuzz-seconds S]

BUILD holds bin/zantil. Every part is bounded and prints one line of figures:

  kills      the program kills itself before every step of every save of a
             SOLO and a TEAM game (ZANTIL_TEST_KILL_AT_SAVE_STEP), then at
             random instants: each file must be wholly old or wholly new,
             and a run that got through must hold every entry.
  syscalls   under strace, a SIGKILL at every call of each system call the
             saves make (open, read, write, fsync, rename, flock, ...), in
             a whole run: again each file wholly old or wholly new.
  instances  N rounds of 2 to 4 programs on one folder, released together
             by a lock the script holds until all of them wait; in some
             rounds one program is killed half-way. Every entry of every
             program that was not killed must be in the file.
  fuzz       each file loader's fuzz target for S seconds (--fuzz-build).
  soak       N games of random keys under the sanitizers (--sanitized):
             each must end with status 0 and no sanitizer report.
"""

import argparse
import fcntl
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

DATE = "01-02-2026"
DEFAULT_KEYS = b"\0K\0M\0P\0H  4 6 2 8 0 / 1       "


def zero_scores():
    """20 entries "OLD" of 0 points: any score files at the top of both tables."""
    records = b"".join(b"OLD" + struct.pack("<f", 0.0) + b" " * 7 for _ in range(20))
    return records + b"   " + DATE.encode() + b" "


def game_script(initials, team=False, wait=0):
    """Sound off, a NOVICE game ended at once, the initials, the menu's QUIT.
    `wait` frames of waiting in the title page first spread the saves of
    several programs apart."""
    lines = ["100 Space", f"{200 + wait} Space", f"{300 + wait} S"]
    base = wait
    if team:
        lines.append(f"{310 + base} G")
    lines += [f"{320 + base} 1", f"{800 + base} Ctrl+Q", f"{900 + base} Space"]
    for i, c in enumerate(initials):
        lines.append(f"{1100 + base + 5 * i} {c}")
    lines.append(f"{1115 + base} Enter")
    end = 1115 + base
    if team:
        for i, c in enumerate(initials.lower()):
            lines.append(f"{1400 + base + 5 * i} {c}")
        lines.append(f"{1415 + base} Enter")
        end = 1415 + base
    lines += [f"{end + 300} Space", f"{end + 500} Q"]
    return "\n".join(lines) + "\n"


def start(zantil, folder, script, env=None):
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write(script)
    return subprocess.Popen(
        [zantil, "--display=none", "--seed=1", f"--date={DATE}", "--dir=data", "--keys=keys.txt"],
        cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        env=dict(os.environ, **(env or {})))


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "data"))
    with open(os.path.join(folder, "data", "ZANTIL.SCO"), "wb") as f:
        f.write(zero_scores())
    with open(os.path.join(folder, "data", "ZANTIL.KEY"), "wb") as f:
        f.write(DEFAULT_KEYS)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def initials_in(scores, table):
    return [scores[(table * 10 + i) * 14:(table * 10 + i) * 14 + 3] for i in range(10)]


def measure_kills(zantil, work, random_kills):
    runs = lost = torn = 0
    for team in (False, True):
        folder = os.path.join(work, "kills")
        fresh(folder)
        script = game_script("ABC", team)
        p = start(zantil, folder, script)
        p.communicate()
        new_scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
        new_keys = read(os.path.join(folder, "data", "ZANTIL.KEY"))
        step = 1
        while True:
            fresh(folder)
            p = start(zantil, folder, script, {"ZANTIL_TEST_KILL_AT_SAVE_STEP": str(step)})
            p.communicate()
            runs += 1
            scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
            keys = read(os.path.join(folder, "data", "ZANTIL.KEY"))
            if scores is None or keys is None:
                torn += 1
            else:
                mine = initials_in(scores, 0).count(b"ABC")
                if scores not in (zero_scores(), new_scores) or keys not in (DEFAULT_KEYS, new_keys):
                    # A TEAM game's first save is a state of its own: BLUE's
                    # entry alone. Anything else is torn.
                    if not (team and mine == 1 and len(scores) == 294):
                        torn += 1
            if p.returncode != -9:
                if read(os.path.join(folder, "data", "ZANTIL.SCO")) != new_scores:
                    lost += 1
                break
            step += 1
        for _ in range(random_kills):
            fresh(folder)
            p = start(zantil, folder, script)
            time.sleep(random.uniform(0, 0.08))
            p.kill()
            p.communicate()
            runs += 1
            scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
            if scores is None or len(scores) != 294:
                torn += 1
    print(f"kills: {runs} runs killed at every save step and at random instants; "
          f"{torn} files torn, {lost} entries lost")
    return torn + lost == 0


SAVE_CALLS = ("openat", "read", "write", "fsync", "close", "rename", "unlink", "fchmod", "flock",
              "newfstatat", "getdents64")


def measure_syscall_kills(zantil, work):
    """Under strace, a SIGKILL at the Nth call of each system call a save
    makes, for every N that a whole run reaches."""
    if not shutil.which("strace"):
        print("syscall kills: no strace, not measured")
        return True
    runs = torn = 0
    folder = os.path.join(work, "syscalls")
    for team in (False, True):
        script = game_script("ABC", team)
        fresh(folder)
        p = start(zantil, folder, script)
        p.communicate()
        new_scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
        new_keys = read(os.path.join(folder, "data", "ZANTIL.KEY"))
        fresh(folder)
        with open(os.path.join(folder, "keys.txt"), "w") as f:
            f.write(script)
        counts = subprocess.run(
            ["strace", "-f", "-qq", "-c", "-e", "trace=" + ",".join(SAVE_CALLS), zantil,
             "--display=none", "--seed=1", f"--date={DATE}", "--dir=data", "--keys=keys.txt"],
            cwd=folder, capture_output=True, text=True).stderr
        for line in counts.splitlines():
            fields = line.split()
            if len(fields) < 5 or fields[-1] not in SAVE_CALLS:
                continue
            name, calls = fields[-1], int(fields[3])
            for n in range(1, calls + 1):
                fresh(folder)
                with open(os.path.join(folder, "keys.txt"), "w") as f:
                    f.write(script)
                subprocess.run(
                    ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={name}", "-e",
                     f"inject={name}:signal=KILL:when={n}", zantil, "--display=none", "--seed=1",
                     f"--date={DATE}", "--dir=data", "--keys=keys.txt"],
                    cwd=folder, capture_output=True)
                runs += 1
                scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
                keys = read(os.path.join(folder, "data", "ZANTIL.KEY"))
                blue_only = team and scores is not None and len(scores) == 294 and \
                    initials_in(scores, 0).count(b"ABC") == 1
                if scores not in (zero_scores(), new_scores) and not blue_only:
                    torn += 1
                if keys not in (DEFAULT_KEYS, new_keys):
                    torn += 1
    print(f"syscall kills: {runs} runs killed at every call of {', '.join(SAVE_CALLS)}; "
          f"{torn} files neither wholly old nor wholly new")
    return torn == 0


def measure_instances(zantil, work, rounds):
    entries = lost = killed_total = 0
    for r in range(rounds):
        folder = os.path.join(work, "instances")
        fresh(folder)
        count = 2 + r % 3
        names = ["AAA", "BBB", "CCC", "DDD"][:count]
        lock_path = os.path.join(folder, "data", "ZANTIL.SCO.lock")
        lock = os.open(lock_path, os.O_RDWR | os.O_CREAT, 0o666)
        fcntl.flock(lock, fcntl.LOCK_EX)
        procs = []
        for n, name in enumerate(names):
            sub = os.path.join(folder, name)
            os.makedirs(sub)
            os.symlink("../data", os.path.join(sub, "data"))
            procs.append(start(zantil, sub, game_script(name, team=(r + n) % 2 == 1)))
        victim = random.randrange(count) if r % 4 == 3 else None
        deadline = time.time() + 2.5  # inside the programs' 3-second wait
        while time.time() < deadline and waiters(lock_path) < count:
            time.sleep(0.005)
        if victim is not None:
            procs[victim].kill()
        os.close(lock)
        for p in procs:
            p.communicate()
        scores = read(os.path.join(folder, "data", "ZANTIL.SCO"))
        for n, name in enumerate(names):
            if n == victim:
                killed_total += 1
                continue
            for table in (0, 1):
                entries += 1
                if name.encode() not in initials_in(scores, table):
                    lost += 1
    print(f"instances: {rounds} rounds of 2-4 programs on one folder ({killed_total} killed "
          f"while waiting); {lost} of {entries} entries lost")
    return lost == 0


def waiters(lock_path):
    try:
        inode = os.stat(lock_path).st_ino
    except OSError:
        return 0
    with open("/proc/locks") as f:
        return sum(1 for line in f if "->" in line and f":{inode} " in line)


def measure_fuzz(build, seconds):
    here = os.path.dirname(os.path.abspath(__file__))
    total = 0
    ok = True
    for target in ("score_file", "key_file", "key_script"):
        work = tempfile.mkdtemp()
        result = subprocess.run(
            [os.path.join(build, "bin", f"{target}_fuzz"), f"-max_total_time={seconds}", work,
             os.path.join(here, "..", "fuzz", "corpus", target)],
            capture_output=True, text=True)
        shutil.rmtree(work, ignore_errors=True)
        done = [l for l in result.stderr.splitlines() if l.startswith("Done")]
        runs = int(done[-1].split()[1]) if done else 0
        total += runs
        ok = ok and result.returncode == 0
        print(f"fuzz {target}: {runs} inputs in {seconds} s, status {result.returncode}")
    print(f"fuzz: {total} inputs in all")
    return ok


def measure_soak(zantil, work, games):
    keys = ["Left", "Right", "Down", "Up", "Space", "2", "4", "6", "8", "0", "Enter", "Esc", "a",
            "Q", "G", "S", "1", "2", "3", "4", "D", "K", "Y", "N", "/", "Ctrl+Q", "Backspace"]
    failed = 0
    for g in range(games):
        folder = os.path.join(work, "soak")
        fresh(folder)
        rng = random.Random(g)
        frame, lines = 100, []
        while frame < 6000:
            lines.append(f"{frame} {rng.choice(keys)}")
            frame += rng.randint(1, 40)
        with open(os.path.join(folder, "keys.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        result = subprocess.run(
            [zantil, "--display=none", f"--seed={g}", f"--date={DATE}", "--dir=data",
             "--keys=keys.txt", "--frames=6000"],
            cwd=folder, capture_output=True, text=True,
            env=dict(os.environ, ASAN_OPTIONS="detect_leaks=1", UBSAN_OPTIONS="halt_on_error=1"))
        if result.returncode not in (0,) or "runtime error" in result.stderr or \
                "Sanitizer" in result.stderr:
            failed += 1
            print(f"soak game {g}: status {result.returncode}\n{result.stderr[-2000:]}")
    print(f"soak: {games} random-key games of 6000 frames under the sanitizers; {failed} failed")
    return failed == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--sanitized")
    parser.add_argument("--fuzz-build")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--random-kills", type=int, default=100)
    parser.add_argument("--soak", type=int, default=100)
    parser.add_argument("--fuzz-seconds", type=int, default=60)
    args = parser.parse_args()
    zantil = os.path.abspath(os.path.join(args.build, "bin", "zantil"))
    random.seed(1)
    work = tempfile.mkdtemp(prefix="zantil-measure-")
    ok = True
    try:
        ok &= measure_kills(zantil, work, args.random_kills)
        ok &= measure_syscall_kills(zantil, work)
        ok &= measure_instances(zantil, work, args.rounds)
        if args.fuzz_build:
            ok &= measure_fuzz(os.path.abspath(args.fuzz_build), args.fuzz_seconds)
        if args.sanitized:
            ok &= measure_soak(os.path.abspath(os.path.join(args.sanitized, "bin", "zantil")),
                               work, args.soak)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
