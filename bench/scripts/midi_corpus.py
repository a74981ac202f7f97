#!/usr/bin/env python3
"""Writes a corpus of Standard MIDI Files shaped like exported songs.

    midi_corpus.py OUT_DIR [--files N] [--seed S] [--large NOTES]

Each file is drawn from a seeded generator: format 0 or 1, a conductor track
with tempo changes and time signatures (some files have none, some put them
in a later track), piano, bass, strings and drum parts on several channels
with chords, arpeggios, held and overlapping notes, note-offs written either
way, running status on or off, controllers, pitch bends, program changes,
system-exclusive data, lyrics and markers, track names in several scripts
(and now and then bytes that are not UTF-8), and a few odd but readable
files: a note-off without its note-on, a track with no end-of-track event,
very long deltas. With --large, one extra file large.mid of about NOTES notes.

By default the songs are dressed as real exported files are: up to a dozen
tracks, each opening with bank, volume, pan, effect and bend-range
controllers, a sustain pedal under chord parts, pitch-bend sweeps and
expression swells in melodies, key signatures, text and copyright events,
and now and then a tempo ramp. --sparse leaves that out (the shape the
corpus had before, for comparing with figures taken on it).
"""
import argparse
import os
import random
import struct


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, running):
        self.events = []  # (tick, order, bytes-without-delta, status or None)
        self.running = running
        self.order = 0

    def add(self, tick, status, data):
        self.events.append((tick, self.order, status, bytes(data)))
        self.order += 1

    def meta(self, tick, kind, data):
        self.add(tick, None, bytes([0xFF, kind]) + varlen(len(data)) + bytes(data))

    def build(self, end_of_track=True):
        self.events.sort(key=lambda e: (e[0], e[1]))
        body = bytearray()
        last = 0
        running = None
        for tick, _, status, data in self.events:
            body += varlen(tick - last)
            last = tick
            if status is None:
                body += data
                if data[0] != 0xFF:
                    running = None  # sysex: restate the status after it
                continue
            if not (self.running and status == running):
                body.append(status)
            running = status
            body += data
        if end_of_track:
            body += b"\x00\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


NAMES = ["Piano", "Bass", "Strings", "Drums", "Lead", "Pad", "Choir", "Guitare acoustique",
         "Klavier rechts", "ピアノ", "Скрипка", "钢琴 左手", "Flûte", "Cello \u266a"]


def note(track, rng, ch, key, on, length, vel, off_style):
    track.add(on, 0x90 | ch, [key, vel])
    if off_style == "zero" or (off_style == "mixed" and rng.random() < 0.5):
        track.add(on + length, 0x90 | ch, [key, 0])
    else:
        track.add(on + length, 0x80 | ch, [key, rng.randrange(0, 128)])


def setup(track, rng, ch):
    """The controllers an exported track opens with."""
    for cc, value in ((0, 0), (32, 0), (7, rng.randrange(64, 128)), (10, rng.randrange(128)),
                      (91, rng.randrange(0, 80)), (93, rng.randrange(0, 40))):
        track.add(0, 0xB0 | ch, [cc, value])
    if rng.random() < 0.5:  # pitch-bend range of 2 semitones
        for cc, value in ((101, 0), (100, 0), (6, 2), (38, 0), (101, 127), (100, 127)):
            track.add(0, 0xB0 | ch, [cc, value])


def bend_sweep(track, rng, ch, start, length):
    steps = rng.randrange(8, 17)
    depth = rng.randrange(512, 4096)
    for i in range(steps):
        v = 8192 + depth * i // steps if i < steps - 1 else 8192
        track.add(start + length * i // steps, 0xE0 | ch, [v & 0x7F, v >> 7])


def part(track, rng, ch, kind, tpq, bars, beats, off_style, rich=False):
    step = tpq // 2 if kind != "drums" else tpq // 4
    t = 0
    end = bars * beats * tpq
    root = rng.randrange(40, 60)
    pedal = rich and kind == "chords" and rng.random() < 0.7
    bends = rich and kind in ("melody", "arp") and rng.random() < 0.5
    swells = rich and kind in ("melody", "bass") and rng.random() < 0.4
    while t < end:
        if swells and rng.random() < 0.05:
            for i in range(8):
                track.add(t + i * max(1, tpq // 8), 0xB0 | ch, [11, 64 + 8 * i])
        if rng.random() < 0.02:
            track.add(t, 0xB0 | ch, [rng.choice([1, 7, 10, 11, 64]), rng.randrange(128)])
        if rng.random() < 0.01:
            v = rng.randrange(1 << 14)
            track.add(t, 0xE0 | ch, [v & 0x7F, v >> 7])
        if kind == "chords":
            chord = [root, root + 4, root + 7] + ([root + 12] if rng.random() < 0.3 else [])
            length = rng.choice([tpq // 4, tpq // 2, tpq, 2 * tpq])
            for k in chord:
                note(track, rng, ch, k, t + rng.randrange(0, 4), length, rng.randrange(50, 120), off_style)
            if pedal:
                track.add(t, 0xB0 | ch, [64, 127])
                track.add(t + length - 1, 0xB0 | ch, [64, 0])
            t += length
            root = max(30, min(80, root + rng.choice([-5, -2, 0, 2, 5, 7])))
        elif kind == "arp":
            k = root + rng.choice([0, 3, 4, 7, 10, 12, 15])
            length = step + rng.randrange(0, step)
            note(track, rng, ch, k, t, length, rng.randrange(40, 127), off_style)
            if bends and rng.random() < 0.1:
                bend_sweep(track, rng, ch, t, length)
            t += step
        elif kind == "bass":
            note(track, rng, ch, root - 12, t, tpq - 10, rng.randrange(70, 110), off_style)
            t += tpq
        elif kind == "drums":
            for k in rng.sample([35, 36, 38, 42, 44, 46, 49, 51], rng.randrange(1, 3)):
                note(track, rng, 9, k, t, 1 + rng.randrange(0, step // 2), rng.randrange(30, 127), off_style)
            t += step
        else:  # held, overlapping melody
            k = root + rng.randrange(0, 19)
            length = rng.randrange(tpq // 8, 4 * tpq)
            note(track, rng, ch, k, t, length, rng.randrange(20, 127), off_style)
            if bends and rng.random() < 0.15:
                bend_sweep(track, rng, ch, t, length)
            t += rng.randrange(tpq // 8, tpq)


def song(rng, scale, rich=True):
    tpq = rng.choice([96, 120, 192, 240, 384, 480, 480, 960])
    fmt = 0 if rng.random() < 0.15 else 1
    beats = rng.choice([2, 3, 4, 4, 6])
    power = {2: 1, 3: 2, 4: 2, 6: 3}[beats]
    bars = max(4, int(rng.randrange(16, 120) * scale))
    running = rng.random() < 0.8
    off_style = rng.choice(["zero", "off", "mixed"])
    tracks = []
    conductor = Track(running)
    if rng.random() < 0.9:
        conductor.meta(0, 0x58, [beats, power, 24, 8])
    if rng.random() < 0.92:
        t = 0
        for _ in range(rng.randrange(1, 6)):
            conductor.meta(t, 0x51, list(struct.pack(">I", rng.randrange(300000, 1200000))[1:]))
            t += rng.randrange(1, 32) * beats * tpq
    conductor.meta(0, 0x03, b"Conductor")
    conductor.meta(tpq * beats * 4, 0x06, b"Verse")
    if rich:
        conductor.meta(0, 0x02, b"(c) 2019 the arranger, all rights reserved")
        conductor.meta(0, 0x01, b"Exported from a sequencer")
        conductor.meta(0, 0x59, [rng.randrange(-7, 8) & 0xFF, rng.randrange(2)])
        if rng.random() < 0.3:  # a ritardando at the end
            t = max(0, (bars - 2) * beats * tpq)
            for i in range(rng.randrange(10, 40)):
                conductor.meta(t + i * tpq // 4, 0x51, list(struct.pack(">I", 500000 + 8000 * i)[1:]))
    tracks.append(conductor)
    kinds = ["chords", "arp", "bass", "drums", "melody"]
    for i in range(rng.randrange(2, 13) if rich else rng.randrange(1, 7)):
        tr = Track(running)
        ch = i % 9
        name = rng.choice(NAMES).encode("utf-8")
        if rng.random() < 0.04:
            name = bytes([0x50, 0xE9, 0x61, 0x6E, 0x6F])  # Latin-1, not UTF-8
        tr.meta(0, 0x03, name)
        if rich:
            setup(tr, rng, ch)
        tr.add(0, 0xC0 | ch, [rng.randrange(128)])
        if rng.random() < 0.2:
            tr.add(0, None, bytes([0xF0]) + varlen(5) + bytes([0x7E, 0x7F, 0x09, 0x01, 0xF7]))
        if rng.random() < 0.3:
            for b in range(0, bars, 4):
                tr.meta(b * beats * tpq, 0x05, rng.choice([b"la", b"do ", "ré".encode(), b"mi"]))
        part(tr, rng, ch, rng.choice(kinds), tpq, bars, beats, off_style, rich)
        if rng.random() < 0.05:
            tr.add(3, 0x80 | ch, [20, 0])  # a note-off nothing opened
        if rng.random() < 0.05:
            tr.meta(0, 0x51, [0x07, 0xA1, 0x20])  # a tempo in a later track
        tracks.append(tr)
    if fmt == 0:
        merged = Track(running)
        for tr in tracks:
            for tick, _, status, data in tr.events:
                merged.add(tick, status, data)
        tracks = [merged]
    chunks = [tr.build(end_of_track=rng.random() > 0.03) for tr in tracks]
    header = b"MThd" + struct.pack(">IHHH", 6, fmt, len(chunks), tpq)
    return header + b"".join(chunks)


def large(rng, notes):
    tpq = 480
    tracks = []
    conductor = Track(True)
    conductor.meta(0, 0x58, [4, 2, 24, 8])
    conductor.meta(0, 0x51, [0x07, 0xA1, 0x20])
    tracks.append(conductor)
    per_track = notes // 6
    for i in range(6):
        tr = Track(True)
        tr.meta(0, 0x03, NAMES[i].encode())
        t = 0
        made = 0
        while made < per_track:
            chord = rng.randrange(1, 5)
            root = rng.randrange(36, 84)
            length = rng.choice([30, 60, 120, 240, 480])
            for k in range(chord):
                note(tr, rng, i, root + 3 * k, t + rng.randrange(0, 3), length, rng.randrange(40, 127), "zero")
            made += chord
            if rng.random() < 0.3:
                tr.add(t, 0xB0 | i, [rng.choice([1, 7, 11, 64]), rng.randrange(128)])
            if rng.random() < 0.23:
                tr.add(t, 0xE0 | i, [rng.randrange(128), rng.randrange(128)])
            t += rng.randrange(20, 240)
        tracks.append(tr)
    chunks = [tr.build() for tr in tracks]
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), tpq) + b"".join(chunks)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--files", type=int, default=150)
    ap.add_argument("--seed", type=int, default=33)
    ap.add_argument("--large", type=int, default=0)
    ap.add_argument("--sparse", action="store_true", help="no controller dressing (the earlier corpus)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    total = 0
    for i in range(args.files):
        data = song(rng, rng.choice([0.08, 0.12, 0.2, 0.3, 0.45]), rich=not args.sparse)
        with open(os.path.join(args.out, f"song{i:03d}.mid"), "wb") as f:
            f.write(data)
        total += len(data)
    print(f"{args.files} files, {total} bytes in {args.out}")
    if args.large:
        data = large(rng, args.large)
        with open(os.path.join(args.out, "large.mid"), "wb") as f:
            f.write(data)
        print(f"large.mid: {len(data)} bytes")


if __name__ == "__main__":
    main()
