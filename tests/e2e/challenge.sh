#!/usr/bin/env bash
# From the song list, the bottom bar's Challenge button opens the daily
# challenge in the real program, offline, on its embedded server: the log
# names the screen and the picture shows the player's card and the play
# button that comes only with the server's answer.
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
# Points on the 1080 x 1920 canvas: the bar's third button.
printf '200 tap 675 1830\n' > "$dir/input.txt"
run 480 log2.txt shot2.png "$dir/input.txt" || { echo "second run failed"; exit 1; }
cp "$dir/shot2.png" "$art/e2e_challenge.png" 2>/dev/null
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the song list did not open"; exit 1; }
grep -q "screen: Challenge" "$dir/log2.txt" || { echo "the Challenge button did not open the challenge"; exit 1; }
if grep -q "Screen not found" "$dir/log2.txt"; then echo "a screen is missing"; exit 1; fi
if grep -q "APIClient GET .* failed" "$dir/log2.txt"; then echo "the embedded server did not answer"; exit 1; fi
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
checks = [
    ("title", count(110, 35, 430, 90, (0x25, 0x28, 0x2E), 40), 1500),
    ("crown", count(240, 95, 300, 140, (0xF5, 0xB8, 0x3D), 30), 100),
    ("the player's card", count(40, 205, 500, 275, (0x3F, 0x8B, 0xF4)), 15000),
    ("the challenge button", count(100, 850, 440, 920, (0x3F, 0x8B, 0xF4)), 10000),
]
bad = [f"{name}: {got} < {want}" for name, got, want in checks if got < want]
if bad:
    print("the challenge screen is not on the picture: " + "; ".join(bad))
    sys.exit(1)
PY
echo ok
