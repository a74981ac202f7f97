#!/usr/bin/env bash
# The second start on a data folder whose tutorial is done opens the song
# list: the log names the screen and the picture shows the bar and the rows.
. "$(dirname "$0")/lib.sh"
run_game 120 log1.txt --screenshot "$dir/shot1.png" || { echo "first run failed"; exit 1; }
grep -q "screen: GamePlay" "$dir/log1.txt" || { echo "the first start did not play the tutorial"; exit 1; }
run_game 240 log2.txt --screenshot "$dir/shot2.png" || { echo "second run failed"; exit 1; }
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the second start did not open the song list"; exit 1; }
if grep -q "Screen not found" "$dir/log2.txt"; then echo "a screen is missing"; exit 1; fi
PYTHONPATH="$here" python3 - "$dir/shot2.png" <<'PY' || exit 1
import sys
from screenshot_check import canvas_counter, expect_counts
count, _ = canvas_counter(sys.argv[1])
sys.exit(expect_counts("the song list is not on the picture", [
    ("top bar counters", count(24, 20, 516, 66, (0xFF, 0xFD, 0xF8)), 8000),
    ("diamond", count(160, 20, 256, 66, (0x35, 0xC9, 0xE8)), 200),
    ("song rows", count(30, 440, 510, 960, (0xFF, 0xFD, 0xF8)), 60000),
    ("play buttons", count(396, 440, 506, 960, (0x3F, 0x8B, 0xF4)), 2000),
    ("an ad price", count(396, 440, 506, 960, (0x24, 0x69, 0xDD)), 1500),
    ("song names", count(80, 440, 340, 960, (0x25, 0x28, 0x2E), 40), 1500),
]))
PY
echo ok
