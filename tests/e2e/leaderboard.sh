#!/usr/bin/env bash
# From the song list, the bottom bar's Ranking button opens the leaderboards
# in the real program: the log names the screen and the picture shows the
# profile card, the tabs and the bar with its Ranking button lit.
set -u
exe="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
art="$(dirname "$exe")/test_artifacts"
mkdir -p "$art"
run() {
    "$exe" --headless --offline --fixed-step 0.0166667 --frames "$1" --data-dir "$dir/data" --log "$dir/$2" \
        --screenshot "$dir/$3" ${4:+--input "$4"}
}
run 120 log1.txt shot1.png || { echo "first run failed"; exit 1; }
# Points on the 1080 x 1920 canvas: the bar's second button.
printf '200 tap 405 1830\n' > "$dir/input.txt"
run 420 log2.txt shot2.png "$dir/input.txt" || { echo "second run failed"; exit 1; }
cp "$dir/shot2.png" "$art/e2e_leaderboard.png" 2>/dev/null
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the song list did not open"; exit 1; }
grep -q "screen: Leaderboard" "$dir/log2.txt" || { echo "the Ranking button did not open the leaderboards"; exit 1; }
if grep -q "Screen not found" "$dir/log2.txt"; then echo "a screen is missing"; exit 1; fi
PYTHONPATH="$(dirname "$0")" python3 - "$dir/shot2.png" <<'PY' || exit 1
import sys
from screenshot_check import load
w, h, bpp, rows = load(sys.argv[1])
sx, sy = w / 540.0, h / 960.0
def count(x0, y0, x1, y1, rgb, tol=16):
    n = 0
    for y in range(int(y0 * sy), int(y1 * sy)):
        r = rows[y]
        for x in range(int(x0 * sx), int(x1 * sx)):
            p = x * bpp
            n += abs(r[p] - rgb[0]) < tol and abs(r[p + 1] - rgb[1]) < tol and abs(r[p + 2] - rgb[2]) < tol
    return n
area = sx * sy
checks = [
    ("title", count(24, 20, 300, 80, (0x25, 0x28, 0x2E), 40), 800),
    ("profile card", count(24, 100, 516, 210, (0x3F, 0x8B, 0xF4)), 20000),
    ("global tab on", count(24, 226, 260, 272, (0x3F, 0x8B, 0xF4)), 5000),
    ("bottom bar", count(0, 874, 540, 960, (0xFF, 0xFD, 0xF8), 8), 30000),
    ("ranking lit", count(135, 874, 270, 960, (0x3F, 0x8B, 0xF4), 24), 300),
]
bad = [f"{name}: {got} < {int(want * area)}" for name, got, want in checks if got < want * area]
if bad:
    print("the leaderboards are not on the picture: " + "; ".join(bad))
    sys.exit(1)
PY
echo ok
