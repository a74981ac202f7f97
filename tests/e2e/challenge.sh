#!/usr/bin/env bash
# From the song list, the bottom bar's Challenge button opens the daily
# challenge in the real program, offline, on its embedded server: the log
# names the screen and the picture shows the player's card and the play
# button that comes only with the server's answer.
. "$(dirname "$0")/lib.sh"
# Points on the 1080 x 1920 canvas: the bar's third button.
tap_from_songlist 675 1830 480 e2e_challenge.png
grep -q "screen: Challenge" "$dir/log2.txt" || { echo "the Challenge button did not open the challenge"; exit 1; }
if grep -q "APIClient GET .* failed" "$dir/log2.txt"; then echo "the embedded server did not answer"; exit 1; fi
PYTHONPATH="$here" python3 - "$dir/shot2.png" <<'PY' || exit 1
import sys
from screenshot_check import canvas_counter, expect_counts
count, _ = canvas_counter(sys.argv[1])
sys.exit(expect_counts("the challenge screen is not on the picture", [
    ("title", count(110, 35, 430, 90, (0x25, 0x28, 0x2E), 40), 1500),
    ("crown", count(240, 95, 300, 140, (0xF5, 0xB8, 0x3D), 30), 100),
    ("the player's card", count(40, 205, 500, 275, (0x3F, 0x8B, 0xF4)), 15000),
    ("the challenge button", count(100, 850, 440, 920, (0x3F, 0x8B, 0xF4)), 10000),
]))
PY
echo ok
