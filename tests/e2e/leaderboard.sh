#!/usr/bin/env bash
# From the song list, the bottom bar's Ranking button opens the leaderboards
# in the real program: the log names the screen and the picture shows the
# profile card, the tabs and the bar with its Ranking button lit.
. "$(dirname "$0")/lib.sh"
# Points on the 1080 x 1920 canvas: the bar's second button.
tap_from_songlist 405 1830 420 e2e_leaderboard.png
grep -q "screen: Leaderboard" "$dir/log2.txt" || { echo "the Ranking button did not open the leaderboards"; exit 1; }
PYTHONPATH="$here" python3 - "$dir/shot2.png" <<'PY' || exit 1
import sys
from screenshot_check import canvas_counter, expect_counts
count, area = canvas_counter(sys.argv[1])
sys.exit(expect_counts("the leaderboards are not on the picture", [
    ("title", count(24, 20, 300, 80, (0x25, 0x28, 0x2E), 40), int(800 * area)),
    ("profile card", count(24, 100, 516, 210, (0x3F, 0x8B, 0xF4)), int(20000 * area)),
    ("global tab on", count(24, 226, 260, 272, (0x3F, 0x8B, 0xF4)), int(5000 * area)),
    ("bottom bar", count(0, 874, 540, 960, (0xFF, 0xFD, 0xF8), 8), int(30000 * area)),
    ("ranking lit", count(135, 874, 270, 960, (0x3F, 0x8B, 0xF4), 24), int(300 * area)),
]))
PY
echo ok
