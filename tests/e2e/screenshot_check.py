#!/usr/bin/env python3
"""Simple pixel rules for a screenshot of the game at a window size.

    screenshot_check.py PNG WIDTH HEIGHT [STROKES]

The picture is the window's size; something is drawn (many colours, no one
colour over most of the canvas); text is present (many short runs of ink
between light pixels, as glyph strokes make: STROKES per 540 pixels of
canvas width, 40 by default); and nothing is drawn outside
the portrait canvas: a landscape window's bars beside the centred 9:16
rectangle are one flat colour.
"""
import struct
import sys
import zlib


def load(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8, "8-bit channels only"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4}[ctype]
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if f == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + (a + prev[x]) // 2) & 255
        elif f == 4:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b, c = prev[x], (prev[x - bpp] if x >= bpp else 0)
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def canvas_counter(path):
    """count(x0, y0, x1, y1, rgb, tol=16): the pixels nearer than tol to rgb
    in each channel, in a box given in pixels of a 540 x 960 window, on a
    picture of any size; and the picture's pixels per such pixel."""
    w, h, bpp, rows = load(path)
    sx, sy = w / 540.0, h / 960.0

    def count(x0, y0, x1, y1, rgb, tol=16):
        n = 0
        for y in range(int(y0 * sy), int(y1 * sy)):
            r = rows[y]
            for x in range(int(x0 * sx), int(x1 * sx)):
                p = x * bpp
                n += (abs(r[p] - rgb[0]) < tol and abs(r[p + 1] - rgb[1]) < tol
                      and abs(r[p + 2] - rgb[2]) < tol)
        return n

    return count, sx * sy


def expect_counts(what, checks):
    """Prints which of the checks (name, count, least) fell short, after
    what, and returns 1; 0 when none did."""
    bad = [f"{name}: {got} < {want}" for name, got, want in checks if got < want]
    if bad:
        print(what + ": " + "; ".join(bad))
        return 1
    return 0


def main():
    path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, bpp, rows = load(path)
    fail = []
    if (w, h) != (want_w, want_h):
        print(f"{path}: {w}x{h}, wanted {want_w}x{want_h}")
        return 1
    # The portrait canvas: the largest centred 9:16 rectangle (the whole window when it is that shape or taller).
    cw = min(w, round(h * 9 / 16))
    x0 = (w - cw) // 2
    x1 = x0 + cw
    px = lambda r, x: r[x * bpp:x * bpp + 3]
    # Outside the canvas: one flat colour.
    if x0 > 0:
        bar = px(rows[0], 0)
        for y in range(0, h, 2):
            r = rows[y]
            for x in list(range(0, x0)) + list(range(x1, w)):
                if px(r, x) != bar:
                    fail.append(f"drawn outside the canvas at {x},{y}")
                    break
            if fail:
                break
    # Something drawn: colours on a coarse grid of the canvas.
    colours, counts = set(), {}
    step = max(1, cw // 90)
    for y in range(0, h, step):
        for x in range(x0, x1, step):
            c = px(rows[y], x)
            colours.add(c)
            counts[c] = counts.get(c, 0) + 1
    total = sum(counts.values())
    if len(colours) < 40:
        fail.append(f"only {len(colours)} colours drawn")
    if max(counts.values()) > 0.85 * total:
        fail.append("one colour covers most of the canvas")
    # Text: short runs of one tone between pixels of the other along rows
    # (glyph strokes: ink on light, or light on a dark pill).
    strokes = 0
    lum = lambda c: (c[0] * 3 + c[1] * 6 + c[2]) // 10
    longest = max(2, cw // 45)
    for y in range(0, h, 2):
        r = rows[y]
        tones = []  # (tone, length) of the row's light (1) and dark (0) stretches
        for x in range(x0, x1):
            l = lum(px(r, x))
            t = 1 if l > 170 else 0 if l < 100 else None
            if t is None:
                continue
            if tones and tones[-1][0] == t:
                tones[-1][1] += 1
            else:
                tones.append([t, 1])
        for i in range(1, len(tones) - 1):
            if tones[i][1] <= longest:
                strokes += 1
    need = (float(sys.argv[4]) if len(sys.argv) > 4 else 40) * cw / 540
    if strokes < need:
        fail.append(f"{strokes} glyph strokes, wanted {need:.0f}: no text?")
    for f in fail:
        print(f"{path}: {f}")
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
