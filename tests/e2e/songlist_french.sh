#!/usr/bin/env bash
# Under a French system locale the program picks French and its song list
# shows the French words (the log names the language, the picture the list).
set -u
exe="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" "$exe" --headless --offline --fixed-step 0.0166667 \
        --frames "$2" --data-dir "$dir/data" --log "$dir/$3" --screenshot "$dir/$4"
}
run C.UTF-8 120 log1.txt shot1.png || { echo "first run failed"; exit 1; }
grep -q "Init Localization: English" "$dir/log1.txt" || { echo "C did not give English"; exit 1; }
run fr_FR.UTF-8 240 log2.txt shot2.png || { echo "second run failed"; exit 1; }
grep -q "Init Localization: French" "$dir/log2.txt" || { echo "fr_FR did not give French"; cat "$dir/log2.txt"; exit 1; }
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the second start did not open the song list"; exit 1; }
if grep -q "is not available; skipped" "$dir/log2.txt"; then echo "a start-up service is missing"; exit 1; fi
# The words on the play buttons differ between the two languages' pictures.
run C.UTF-8 240 log3.txt shot3.png || { echo "third run failed"; exit 1; }
python3 - "$dir/shot2.png" "$dir/shot3.png" <<'PY' || exit 1
import struct, sys, zlib
def load(path):
    data = open(path, "rb").read()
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
    return rows, bpp
fr, bpp = load(sys.argv[1])
en, _ = load(sys.argv[2])
# The header caption and the play buttons: the parts of the list that are words of the table.
def differ(x0, y0, x1, y1):
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = x * bpp
            n += any(abs(fr[y][p + k] - en[y][p + k]) > 40 for k in range(3))
    return n
caption, buttons = differ(250, 255, 510, 290), differ(396, 440, 506, 960)
if caption < 300 or buttons < 300:
    print(f"the French list looks like the English one: caption {caption}, buttons {buttons}")
    sys.exit(1)
PY
echo ok
