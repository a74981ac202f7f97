#!/usr/bin/env bash
# On a fresh data folder, autoplay runs the tutorial song from the first
# start: the board reads the song, the start is reported, tiles are drawn.
set -u
exe="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$exe" --headless --offline --autoplay --fixed-step 0.0166667 --frames 7200 --data-dir "$dir/data" \
    --log "$dir/log.txt" --screenshot "$dir/shot.png"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
grep -q "screen: GamePlay" "$dir/log.txt" || { echo "the play screen never opened"; exit 1; }
grep -q "tickPerTile : " "$dir/log.txt" || { echo "the board never read the song"; exit 1; }
grep -q '"song_start"' "$dir/data/analytics.jsonl" || { echo "no song_start in the analytics file"; exit 1; }
grep -q '"song_start_count"' "$dir/data/preferences.json" || { echo "the start was not counted"; exit 1; }
[ -s "$dir/shot.png" ] || { echo "no screenshot written"; exit 1; }
# Tiles are dark on the light board: a good share of the picture must be dark.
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
dark = sum(1 for r in rows for x in range(0, stride, bpp) if r[x] + r[x + 1] + r[x + 2] < 240)
share = dark / (w * h)
if share < 0.05:
    print("no tiles on the board: %.3f of the picture is dark" % share)
    sys.exit(1)
PY
echo ok
