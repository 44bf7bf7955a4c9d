#!/usr/bin/env python3
"""Measures network play between two headless instances on 127.0.0.1:

    scripts/measure-net.py [--window=N] ZANTIL [SECONDS [CPU_SECONDS CPU_RUNS]]
                     (defaults 600: ten minutes; CPU: 60 s, 5 runs)

--window=N has the host send keys every N frames (the program's option).

1. On loopback, both sides keep 70.086 frames per second (--realtime) for
   SECONDS: the frames run, the frames that waited for the other side, the
   longest wait, and the achieved rate.
2. Through a relay that delays each way by 60 ms +- 20 ms
   (tests/net/relay.py) for a minute: the input delay the host chose from
   the round trip, and the share of frames that stalled.
3. The bytes each way per second (WebSocket payload, and with the
   WebSocket framing of each message).
4. The CPU the session adds over a local game: each side's CPU time
   (getrusage of that process) less that of the same game run locally and
   paced the same way (--realtime, one wake a frame), started beside the
   session so both see the same machine; several runs, with the spread.

Both sides play the TEAM game of tests/net/team_lines.keys (its keys
split between them), then sit in the menu.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HZ = 70.086
here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
window = [a for a in sys.argv[1:] if a.startswith("--window=")]
# On loopback the host chooses a delay of 4 frames, and one more for each
# frame of the window past the first: the key scripts are split for it.
window_frames = int(window[0].split("=")[1]) if window else 1
loop_delay = 3 + window_frames
argv = [sys.argv[0]] + [a for a in sys.argv[1:] if not a.startswith("--window=")]
zantil = os.path.abspath(argv[1])
seconds = float(argv[2]) if len(argv) > 2 else 600
session = ["--seed=7", "--date=12-18-2026", "--clock=0"]


def wait_cpu(process):
    """Waits for a child; its user + system CPU seconds."""
    _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    return usage.ru_utime + usage.ru_stime


def stats_of(path):
    values = {}
    for line in open(path):
        key, value = line.split()
        values[key] = float(value)
    return values


def game_keys(work, delay):
    """The team game split for a delay, without its quit: the sides stay in the menu."""
    keys = os.path.join(root, "tests", "net", "team_lines.keys")
    trimmed = os.path.join(work, "team.keys")
    with open(keys) as source, open(trimmed, "w") as out:
        out.writelines(line for line in source if not line.rstrip().endswith(" Q"))
    host, guest = os.path.join(work, "host.keys"), os.path.join(work, "guest.keys")
    subprocess.run([sys.executable, os.path.join(root, "tests", "net", "split_keys.py"),
                    trimmed, str(delay), host, guest], check=True)
    return host, guest


def session_run(work, frames, relay=None, delay=None, beside=None):
    """Host and guest for `frames` frames at the real rate; both sides' stats
    and CPU seconds. `beside` starts just before them and runs alongside."""
    host_dir, guest_dir = os.path.join(work, "host"), os.path.join(work, "guest")
    for d in (host_dir, guest_dir):
        os.makedirs(d, exist_ok=True)
    host_keys, guest_keys = game_keys(work, delay or loop_delay)
    env_host = dict(os.environ, ZANTIL_NET_STATS=os.path.join(host_dir, "stats"))
    env_guest = dict(os.environ, ZANTIL_NET_STATS=os.path.join(guest_dir, "stats"))
    host_args = [zantil, "--display=none", "--dir=.", "--realtime", "--host=127.0.0.1:0",
                 "--code=MEAS", "--frames=%d" % frames, "--keys=" + host_keys] + session + window
    if delay:
        host_args.append("--delay=%d" % delay)
    other = beside() if beside else None
    host = subprocess.Popen(host_args, cwd=host_dir, env=env_host, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    port = None
    for line in host.stdout:
        found = re.search(r"hosting on 127\.0\.0\.1:(\d+)", line)
        if found:
            port = int(found.group(1))
            break
    relay_process = None
    if relay:
        relay_process = subprocess.Popen(
            [sys.executable, os.path.join(root, "tests", "net", "relay.py"), str(port)] + relay,
            stdout=subprocess.PIPE, text=True)
        port = int(relay_process.stdout.readline())
    guest = subprocess.Popen([zantil, "--display=none", "--dir=.", "--realtime",
                              "--join=127.0.0.1:%d" % port, "--code=MEAS",
                              "--keys=" + guest_keys], cwd=guest_dir, env=env_guest,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rest = host.stdout.read()
    cpu = (wait_cpu(host), wait_cpu(guest), wait_cpu(other) if other else None)
    if relay_process:
        relay_process.kill()
        relay_process.wait()
    chosen = re.search(r"input delay (\d+) frames", rest)
    return (stats_of(os.path.join(host_dir, "stats")), stats_of(os.path.join(guest_dir, "stats")),
            int(chosen.group(1)) if chosen else None, cpu)


def report(name, host, guest):
    for side, s in (("host", host), ("guest", guest)):
        print("  %-5s %d frames in %.1f s (%.3f frames/s), %d stalled (%.2f%%), longest wait %.2f ms"
              % (side, s["frames"], s["seconds"], s["frames"] / s["seconds"], s["stalled"],
                 100 * s["stalled"] / s["frames"], s["longest_stall_ms"]))
    sent, received = host["sent"] / host["seconds"], host["received"] / host["seconds"]
    # Each message is one WebSocket frame: 2 header bytes from the host, 6
    # (with the mask) from the guest; one message a window each way.
    messages = host["frames"] / window_frames / host["seconds"]
    print("  bytes/s host->guest %.0f payload, %.0f framed; guest->host %.0f payload, %.0f framed"
          % (sent, sent + 2 * messages, received, received + 6 * messages))


def local_game(work, frames):
    """The same game locally, headless, paced by --realtime, staying in the menu."""
    local = os.path.join(work, "local")
    os.makedirs(local, exist_ok=True)
    game_keys(work, 4)
    return subprocess.Popen([zantil, "--display=none", "--dir=.", "--realtime",
                             "--keys=" + os.path.join(work, "team.keys"),
                             "--frames=%d" % frames] + session, cwd=local,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def spread(values):
    values = sorted(values)
    return "median %.3f%%, %.3f%% to %.3f%%" % (
        100 * values[len(values) // 2], 100 * values[0], 100 * values[-1])


cpu_seconds = float(argv[3]) if len(argv) > 3 else 60
cpu_runs = int(argv[4]) if len(argv) > 4 else 5
print("load average: %.2f %.2f %.2f" % os.getloadavg())
with tempfile.TemporaryDirectory() as work:
    frames = int(seconds * HZ)
    if seconds > 0:
        print("1. loopback, %d frames (%.0f s) at %.3f frames/s" % (frames, seconds, HZ))
        host, guest, delay, _ = session_run(os.path.join(work, "loop"), frames, delay=None)
        print("  input delay chosen: %s frames" % delay)
        report("loopback", host, guest)
        longest = max(host["longest_stall_ms"], guest["longest_stall_ms"])
        print("  longest wait for the other side: %.2f ms (one frame: %.2f ms)"
              % (longest, 1000 / HZ))

        relay_frames = int(60 * HZ)
        print("2. through a 60 ms +- 20 ms relay, %d frames" % relay_frames)
        rhost, rguest, rdelay, _ = session_run(
            os.path.join(work, "relay"), relay_frames,
            relay=["--delay=60", "--jitter=20", "--lifetime=200"])
        print("  input delay chosen: %s frames" % rdelay)
        report("relay", rhost, rguest)

    if cpu_runs == 0:
        sys.exit(0)
    print("3. CPU: %d runs of %.0f s, each a session beside a paced local game" % (cpu_runs, cpu_seconds))
    cpu_frames = int(cpu_seconds * HZ)
    added, local_share = [], []
    for run in range(cpu_runs):
        place = os.path.join(work, "cpu%d" % run)
        _, _, _, (host_cpu, guest_cpu, local_cpu) = session_run(
            place, cpu_frames, beside=lambda: local_game(place, cpu_frames))
        local_share.append(local_cpu / cpu_seconds)
        added += [(host_cpu - local_cpu) / cpu_seconds, (guest_cpu - local_cpu) / cpu_seconds]
        print("  run %d: host %.3f s, guest %.3f s, paced local %.3f s of CPU"
              % (run + 1, host_cpu, guest_cpu, local_cpu))
    print("  paced local game: %s of a core" % spread(local_share))
    print("  added a side: %s of a core" % spread(added))
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
