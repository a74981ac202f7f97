#!/usr/bin/env python3
"""Whole-game figures, measured on the built executable (headless, warm disk).

    bench/scripts/game_figures.py build/release/velkari [RUNS]

- cold start: from spawning the process to the song list's screen opening
  ("screen: Songlist" in the log: the next frame is the first to take
  input), a player past the tutorial, on the real clock;
- song load: from the tap on a cached song's Play button ("song_click") to
  its board's tiles made ("tickPerTile"), the next frame being the first
  playable one, on the real clock;
- resident memory: the largest RSS (GNU time) of a 3-minute play (10,800
  frames of --fixed-step 1/60 with --autoplay);
- heap allocations per frame: bench/board_frame and bench/songlist_scroll
  (steady state of a play and of a scrolling song list), when built.
Each timed figure is the median of RUNS runs (default 5), with the best.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get("VK_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))
TUTORIAL = os.path.join(ROOT, "tests", "e2e", "data", "tutorial_miss.txt")
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def run(exe, args, **kw):
    return subprocess.run([exe] + args, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def timed_lines(exe, args, marks, limit=30.0):
    """Seconds from spawning to the first log line holding each mark (stderr, line by line)."""
    start = time.monotonic()
    p = subprocess.Popen([exe] + args, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                         bufsize=1)
    seen = {}
    for line in p.stderr:
        now = time.monotonic() - start
        for m in marks:
            if m not in seen and m in line:
                seen[m] = now
        if len(seen) == len(marks) or now > limit:
            break
    p.kill()
    p.wait()
    return seen


def past_tutorial(exe, work):
    data = os.path.join(work, "base")
    run(exe, ["--headless", "--offline", "--seed", "7", "--fixed-step", "0.0166667", "--frames", "900",
              "--data-dir", data, "--input", TUTORIAL], check=True)
    return data


def copy(base, work, name):
    d = os.path.join(work, name)
    shutil.rmtree(d, ignore_errors=True)
    shutil.copytree(base, d)
    return d


def main():
    exe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp()
    try:
        base = past_tutorial(exe, work)
        # Warm the disk and the cache folder once.
        run(exe, ["--headless", "--offline", "--frames", "30", "--data-dir", copy(base, work, "warm")])

        cold = []
        for i in range(runs):
            d = copy(base, work, f"cold{i}")
            seen = timed_lines(exe, ["--headless", "--offline", "--data-dir", d], ["screen: Songlist"])
            if "screen: Songlist" in seen:
                cold.append(seen["screen: Songlist"] * 1000)
        script = os.path.join(work, "tap.txt")
        with open(script, "w") as f:
            f.write("60 tap 902 990\n")
        load = []
        for i in range(runs):
            d = copy(base, work, f"load{i}")
            marks = ["song_click", "tickPerTile"]
            seen = timed_lines(exe, ["--headless", "--offline", "--data-dir", d, "--input", script], marks)
            if len(seen) == 2:
                load.append((seen["tickPerTile"] - seen["song_click"]) * 1000)

        d = copy(base, work, "rss")
        play = os.path.join(work, "play.txt")
        with open(play, "w") as f:
            f.write("60 tap 902 990\n")
        t = subprocess.run(["/usr/bin/time", "-f", "%M %e", exe, "--headless", "--offline", "--fixed-step",
                            "0.0166667", "--frames", "10860", "--autoplay", "--data-dir", d, "--input", play,
                            "--log", os.path.join(work, "rss.txt")],
                           env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        rss_kb, wall = t.stderr.strip().splitlines()[-1].split()
        played = sum(1 for _ in open(os.path.join(work, "rss.txt")) if "screen: GamePlay" in _)

        def fig(name, xs, unit, target):
            if not xs:
                print(f"{name}: not measured")
                return
            print(f"{name}: median {statistics.median(xs):.1f} {unit}, best {min(xs):.1f} {unit} "
                  f"over {len(xs)} runs (target {target})")

        fig("cold start to the song list's first interactive frame", cold, "ms", "<= 300 ms")
        fig("cached song load, tap to first playable frame", load, "ms", "<= 100 ms")
        print(f"resident memory, 3-minute play (10,860 frames, {played} play opened): max RSS "
              f"{int(rss_kb) / 1024:.1f} MB in {wall} s (target <= 80 MB)")
        build = os.path.dirname(exe)
        for b, flt in (("board_frame", "BM_BoardFrame"), ("songlist_scroll", "BM_Songlist")):
            path = os.path.join(build, "bench", b)
            if not os.path.exists(path):
                print(f"{b}: not built")
                continue
            out = subprocess.run([path, f"--benchmark_filter={flt}"], env=ENV, capture_output=True, text=True)
            for line in out.stdout.splitlines():
                if line.startswith("BM_"):
                    print(f"{b}: {' '.join(line.split())}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
