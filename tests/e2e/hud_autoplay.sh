#!/usr/bin/env bash
# On a fresh data folder, autoplay plays the first song long enough for the
# score to pass 50 and the bar to reach a star; the picture shows the score
# on its glass pill and the bar's gold fill. The picture is kept.
set -u
exe="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
art="$(dirname "$exe")/tests/test_artifacts"
mkdir -p "$art"
"$exe" --headless --offline --autoplay --fixed-step 0.0166667 --frames 3000 --data-dir "$dir/data" \
    --log "$dir/log.txt" --screenshot "$dir/shot.png"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
cp "$dir/shot.png" "$art/e2e_hud_autoplay.png" 2>/dev/null
grep -q "screen: GamePlay" "$dir/log.txt" || { echo "the play screen never opened"; exit 1; }
best=$(sed -n 's/.*-----> Star level \([1-6]\), score \([0-9]*\).*/\2/p' "$dir/log.txt" | sort -n | tail -1)
[ -n "$best" ] || { echo "the bar never reached a star"; exit 1; }
[ "$best" -gt 50 ] || { echo "the score at the last star was only $best"; exit 1; }
python3 - "$dir/shot.png" <<'PY' || exit 1
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, w, h, ctype = 8, b"", 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw, stride = zlib.decompress(idat), w * bpp
rows, prev, i = [], bytearray(stride), 0
for _ in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b, c = prev[x], (prev[x - bpp] if x >= bpp else 0)
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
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
