#!/usr/bin/env bash
# On a fresh data folder, autoplay plays the first song long enough for the
# score to pass 50 and the bar to reach a star; the picture shows the score
# on its glass pill and the bar's gold fill. The picture is kept.
. "$(dirname "$0")/lib.sh"
run_game 3000 log.txt --autoplay --screenshot "$dir/shot.png"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
cp "$dir/shot.png" "$art/e2e_hud_autoplay.png" 2>/dev/null
grep -q "screen: GamePlay" "$dir/log.txt" || { echo "the play screen never opened"; exit 1; }
best=$(sed -n 's/.*-----> Star level \([1-6]\), score \([0-9]*\).*/\2/p' "$dir/log.txt" | sort -n | tail -1)
[ -n "$best" ] || { echo "the bar never reached a star"; exit 1; }
[ "$best" -gt 50 ] || { echo "the score at the last star was only $best"; exit 1; }
PYTHONPATH="$(dirname "$0")" python3 - "$dir/shot.png" <<'PY' || exit 1
import sys
from screenshot_check import load
w, h, bpp, rows = load(sys.argv[1])
def count(x0, y0, x1, y1, test):
    n = 0
    for y in range(int(y0 * h), int(y1 * h)):
        r = rows[y]
        for x in range(int(x0 * w), int(x1 * w)):
            n += test(r[x * bpp], r[x * bpp + 1], r[x * bpp + 2])
    return n
paper = lambda r, g, b: r > 200 and g > 200 and b > 200
gold = lambda r, g, b: r > 200 and 140 < g < 210 and b < 120
dark = lambda r, g, b: r + g + b < 330
scale = w * h / (540 * 960)
checks = [
    ("score digits", count(0.36, 0.1, 0.64, 0.17, paper), 300),
    ("score pill", count(0.33, 0.1, 0.67, 0.17, dark), 1500),
    ("bar fill", count(0.12, 0.035, 0.9, 0.07, gold), 150),
]
for name, got, need in checks:
    if got < need * scale:
        print("%s: %d pixels, wanted %d" % (name, got, need * scale))
        sys.exit(1)
PY
echo ok
