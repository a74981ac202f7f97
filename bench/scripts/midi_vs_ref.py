#!/usr/bin/env python3
"""In-process parse + convert + group: a midi_inprocess build against the
JavaScript converter (midinotes_ref.mjs), in alternating rounds on one core.

    midi_vs_ref.py ROUNDS MIDI_INPROCESS [--core N] FILE_OR_DIR...

Each round runs the build (best of 15 passes) and then the converter under
node (best of 30, so its compiler has warmed up) over the same sets. The
machine's speed drifts between rounds, so only figures from the same rounds
compare. Prints per set the best pass of each over all rounds, their ratio,
and the median of the per-round ratios.
"""
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LINE = re.compile(r"^(.*?): \d+ files, .* best ([\d.]+) ms")


def bests(argv):
    out = subprocess.run(argv, check=True, stdout=subprocess.PIPE, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = LINE.match(line)
        if m:
            found[m.group(1)] = float(m.group(2))
    return found


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        print(__doc__)
        return 2
    rounds, build, rest = int(args[0]), args[1], args[2:]
    pin = []
    if rest[0] == "--core":
        pin, rest = ["taskset", "-c", rest[1]], rest[2:]
    ours, theirs = {}, {}
    for _ in range(rounds):
        for name, ms in bests(pin + [build, "15"] + rest).items():
            ours.setdefault(name, []).append(ms)
        for name, ms in bests(pin + ["node", os.path.join(HERE, "midinotes_ref.mjs"), "--time", "30"] + rest).items():
            theirs.setdefault(name, []).append(ms)
    for name in ours:
        a, b = ours[name], theirs.get(name, [])
        if len(a) != len(b):
            print(f"{name}: the converter did not time it")
            continue
        ratios = [y / x for x, y in zip(a, b)]
        print(f"{name}: build best {min(a):.2f} ms, converter best {min(b):.2f} ms, "
              f"ratio of bests {min(b) / min(a):.1f}x, median ratio of rounds {statistics.median(ratios):.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
