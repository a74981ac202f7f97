#!/usr/bin/env bash
# On a fresh data folder, autoplay runs the tutorial song from the first
# start: the board reads the song, the start is reported, tiles are drawn.
. "$(dirname "$0")/lib.sh"
run_game 7200 log.txt --autoplay --screenshot "$dir/shot.png"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
grep -q "screen: GamePlay" "$dir/log.txt" || { echo "the play screen never opened"; exit 1; }
grep -q "tickPerTile : " "$dir/log.txt" || { echo "the board never read the song"; exit 1; }
grep -q '"song_start"' "$dir/data/analytics.jsonl" || { echo "no song_start in the analytics file"; exit 1; }
grep -q '"song_start_count"' "$dir/data/preferences.json" || { echo "the start was not counted"; exit 1; }
[ -s "$dir/shot.png" ] || { echo "no screenshot written"; exit 1; }
# Tiles are dark on the light board: a good share of the picture must be dark.
PYTHONPATH="$(dirname "$0")" python3 - "$dir/shot.png" <<'PY' || exit 1
import sys
from screenshot_check import load
w, h, bpp, rows = load(sys.argv[1])
stride = w * bpp
dark = sum(1 for r in rows for x in range(0, stride, bpp) if r[x] + r[x + 1] + r[x + 2] < 240)
share = dark / (w * h)
if share < 0.05:
    print("no tiles on the board: %.3f of the picture is dark" % share)
    sys.exit(1)
PY
echo ok
