#!/usr/bin/env bash
# A fresh start plays the tutorial by a scripted hand: it taps the first
# tiles, lets one pass, declines the continue offer, and on the result screen
# watches the ad that grants the diamonds again. The next start finds the
# play's diamonds and experience in the profile. Pictures of the offer and of
# the result screen are kept.
. "$(dirname "$0")/lib.sh"
script="$here/data/tutorial_miss.txt"
# One run of the script from a fresh folder, stopped after that many frames.
play() {
    mkdir -p "$dir/$1"
    "$exe" --headless --offline --seed 7 --fixed-step 0.0166667 --frames "$2" --data-dir "$dir/$1/data" \
        --input "$script" --log "$dir/$1/log.txt" --screenshot "$dir/$1/shot.png" >/dev/null 2>&1
    rc=$?
    [ $rc -eq 0 ] || { echo "run $1 exited $rc"; exit 1; }
}
play offer 650     # the offer is open, its countdown running
play result 850    # the result screen, before the ad
play whole 1850    # through the ad's 15 s
cp "$dir/offer/shot.png" "$art/e2e_continue_offer.png"
cp "$dir/result/shot.png" "$art/e2e_result_screen.png"

log="$dir/whole/log.txt"
grep -q "screen: Result" "$log" || { echo "the result screen never opened"; exit 1; }
grep -q "skip_click" "$log" || { echo "the offer was not declined"; exit 1; }
grep -q "Reward diamonds" "$log" || { echo "the result screen's ad granted nothing"; exit 1; }
grep -q '"event":"song_end"' "$dir/whole/data/analytics.jsonl" || { echo "no song_end in analytics.jsonl"; exit 1; }
if grep -q "ERROR" "$log"; then echo "errors in the log:"; grep ERROR "$log"; exit 1; fi

# The next start reads the profile the first one saved.
"$exe" --headless --offline --fixed-step 0.0166667 --frames 60 --data-dir "$dir/whole/data" \
    --log "$dir/again.txt" >/dev/null 2>&1 || { echo "the restart failed"; exit 1; }
grep -q "screen: Songlist" "$dir/again.txt" || { echo "the restart did not open the song list"; exit 1; }

PYTHONPATH="$(dirname "$0")" python3 - "$dir/whole/data/USERDATA_PROFILE" "$dir/offer/shot.png" "$dir/result/shot.png" <<'PY' || exit 1
import struct, sys
from screenshot_check import load as load_png

# The profile: "VKOB", a version byte, the record name's length and name, then CBOR.
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"VKOB", "not an object file"
n = struct.unpack("<H", data[5:7])[0]
pos = 7 + n
def item():
    global pos
    b = data[pos]; pos += 1
    major, info = b >> 5, b & 31
    if major == 7:
        if info == 20: return False
        if info == 21: return True
        if info in (22, 23): return None
        size = {25: 2, 26: 4, 27: 8}[info]
        raw = data[pos:pos + size]; pos += size
        if size == 2:
            h = struct.unpack(">H", raw)[0]
            return float(h)  # half floats are not used for the figures read here
        return struct.unpack(">f" if size == 4 else ">d", raw)[0]
    if info < 24: arg = info
    else:
        size = {24: 1, 25: 2, 26: 4, 27: 8}[info]
        arg = int.from_bytes(data[pos:pos + size], "big"); pos += size
    if major == 0: return arg
    if major == 1: return -1 - arg
    if major in (2, 3):
        s = data[pos:pos + arg]; pos += arg
        return s.decode() if major == 3 else s
    if major == 4: return [item() for _ in range(arg)]
    if major == 5: return {item(): item() for _ in range(arg)}
    if major == 6: return item()
    raise ValueError("unknown CBOR item")
profile = item()
# A new profile holds 10 diamonds; the ad granted 5 (the play won none), and each tapped tile is experience.
if profile["diamond"] < 15:
    print("diamonds after the restart: %s" % profile["diamond"]); sys.exit(1)
if profile["exp"] < 6:
    print("experience after the restart: %s" % profile["exp"]); sys.exit(1)
if not profile["song_data"] or profile["song_data"][0]["score"] < 6:
    print("the tutorial's best was not recorded"); sys.exit(1)

def png(path):
    w, h, bpp, rows = load_png(path)
    def count(x0, y0, x1, y1, rgb, tol):
        n = 0
        for y in range(int(y0 * h), int(y1 * h)):
            r = rows[y]
            for x in range(int(x0 * w), int(x1 * w)):
                n += all(abs(r[x * bpp + k] - rgb[k]) <= tol for k in range(3))
        return n
    return count, w * h / (540 * 960)

card, accent, ground, gold, green = (0xFF, 0xFD, 0xF8), (0x3F, 0x8B, 0xF4), (0xF9, 0xF6, 0xEF), (0xF5, 0xB8, 0x3D), (0x3C, 0xB8, 0x78)
count, scale = png(sys.argv[2])
checks = [
    ("offer card", count(0.12, 0.22, 0.88, 0.78, card, 6), 60000),
    ("countdown ring and pills", count(0.15, 0.3, 0.85, 0.75, accent, 24), 8000),
    ("dimmed board beside the card", count(0, 0, 0.08, 1, (0x0D, 0x0E, 0x11), 60) + count(0, 0, 0.08, 1, (0x60, 0x5e, 0x5a), 40), 5000),
]
count, scale2 = png(sys.argv[3])
checks += [
    ("result ground", count(0, 0, 1, 0.1, ground, 8), 30000),
    ("replay pill", count(0.15, 0.73, 0.85, 0.82, accent, 24), 15000),
    ("plain best chip", count(0.25, 0.39, 0.75, 0.43, (0xDE, 0xD6, 0xC7), 8), 4000),
]
for name, got, need in checks:
    if got < need * scale:
        print("%s: %d pixels, wanted %d" % (name, got, need * scale)); sys.exit(1)
PY
echo ok
