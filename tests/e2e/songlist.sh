#!/usr/bin/env bash
# The second start on a data folder whose tutorial is done opens the song
# list: the log names the screen and the picture shows the bar and the rows.
set -u
exe="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
    "$exe" --headless --offline --fixed-step 0.0166667 --frames "$1" --data-dir "$dir/data" --log "$dir/$2" \
        --screenshot "$dir/$3"
}
run 120 log1.txt shot1.png || { echo "first run failed"; exit 1; }
grep -q "screen: GamePlay" "$dir/log1.txt" || { echo "the first start did not play the tutorial"; exit 1; }
run 240 log2.txt shot2.png || { echo "second run failed"; exit 1; }
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the second start did not open the song list"; exit 1; }
if grep -q "Screen not found" "$dir/log2.txt"; then echo "a screen is missing"; exit 1; fi
PYTHONPATH="$(dirname "$0")" python3 - "$dir/shot2.png" <<'PY' || exit 1
import sys
from screenshot_check import load
w, h, bpp, rows = load(sys.argv[1])
def count(x0, y0, x1, y1, rgb, tol=16):
    n = 0
    for y in range(y0, y1):
        r = rows[y]
        for x in range(x0, x1):
            p = x * bpp
            n += abs(r[p] - rgb[0]) < tol and abs(r[p + 1] - rgb[1]) < tol and abs(r[p + 2] - rgb[2]) < tol
    return n
checks = [
    ("top bar counters", count(24, 20, 516, 66, (0xFF, 0xFD, 0xF8)), 8000),
    ("diamond", count(160, 20, 256, 66, (0x35, 0xC9, 0xE8)), 200),
    ("song rows", count(30, 440, 510, 960, (0xFF, 0xFD, 0xF8)), 60000),
    ("play buttons", count(396, 440, 506, 960, (0x3F, 0x8B, 0xF4)), 2000),
    ("an ad price", count(396, 440, 506, 960, (0x24, 0x69, 0xDD)), 1500),
    ("song names", count(80, 440, 340, 960, (0x25, 0x28, 0x2E), 40), 1500),
]
bad = [f"{name}: {got} < {want}" for name, got, want in checks if got < want]
if bad:
    print("the song list is not on the picture: " + "; ".join(bad))
    sys.exit(1)
PY
echo ok
