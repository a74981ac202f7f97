#!/usr/bin/env python3
"""CPU time of a play frame of the tutorial (the first start's song, with its HUD), on the built
executable, headless on the software renderer.

    bench/scripts/tutorial_frame.py build/release/velkari [RUNS] [WxH ...]

Each run starts the game on a fresh data folder, so it plays the tutorial, with --autoplay,
--seed 7 and --fixed-step 1/60: once for FROM frames and once for TO frames. A frame's cost is the
difference of the two processes' CPU time (user + system, every thread) over the TO - FROM frames
between, all of them in the play (checked in the log). Prints the median and the best of RUNS runs
for each window size (default 540x960 and 1080x1920). Pin it to a core with taskset for steadier
figures: the game runs where the script does.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

FROM, TO = 600, 3000
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def cpu_seconds(exe, frames, size, work):
    data = tempfile.mkdtemp(dir=work)
    log = os.path.join(data, "log.txt")
    p = subprocess.Popen([exe, "--headless", "--offline", "--seed", "7", "--fixed-step", "0.0166667", "--autoplay",
                          "--frames", str(frames), "--size", size, "--data-dir", data, "--log", log],
                         env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{exe} exited with {os.waitstatus_to_exitcode(status)}")
    with open(log, encoding="utf-8") as f:
        screens = [line.split("screen:", 1)[1].strip() for line in f if "screen:" in line]
    if screens != ["GamePlay"]:
        sys.exit(f"the run left the play: screens {screens}")
    shutil.rmtree(data, ignore_errors=True)
    return usage.ru_utime + usage.ru_stime


def main():
    exe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sizes = sys.argv[3:] or ["540x960", "1080x1920"]
    work = tempfile.mkdtemp(prefix="vk_tutorial_frame_")
    try:
        for size in sizes:
            ms = []
            for _ in range(runs):
                short = cpu_seconds(exe, FROM, size, work)
                long = cpu_seconds(exe, TO, size, work)
                ms.append((long - short) * 1000 / (TO - FROM))
            print(f"tutorial play frame at {size}: median {statistics.median(ms):.2f} ms, best {min(ms):.2f} ms "
                  f"of {runs} runs ({TO - FROM} frames each)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
