#!/usr/bin/env python3
"""Compact song notation to Standard MIDI Files.

The notation is described in tools/content/NOTATION.md. Run as a script to
convert one song file:

    notation.py SONG.song OUT.mid            the game's file (tile tracks only)
    notation.py --full SONG.song OUT.mid     every track, for rendering audio
"""
import re
import struct
import sys

NOTE_BASE = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
PITCH_RE = re.compile(r"^([a-g])(#|b)?(-?\d)$")
DUR_RE = re.compile(r"^(1|2|4|8|16|32)(\.{0,2})(t?)$")
HEADER_KEYS = {
    "id", "order", "name", "author", "type", "price", "location", "ticks",
    "theme", "tempo", "time", "tpq", "mode",
}


class NotationError(Exception):
    pass


def parse_pitch(text):
    m = PITCH_RE.match(text)
    if not m:
        raise NotationError("bad pitch '%s'" % text)
    base = NOTE_BASE[m.group(1)]
    if m.group(2) == "#":
        base += 1
    elif m.group(2) == "b":
        base -= 1
    value = (int(m.group(3)) + 1) * 12 + base
    if not 0 <= value <= 127:
        raise NotationError("pitch out of range '%s'" % text)
    return value


def parse_duration(text, tpq):
    """One duration term ("4", "8.", "8t") or a tied sum ("2_8")."""
    total = 0
    for part in text.split("_"):
        m = DUR_RE.match(part)
        if not m:
            raise NotationError("bad duration '%s'" % text)
        whole = tpq * 4
        if whole % int(m.group(1)):
            raise NotationError("duration '%s' does not fit %d ticks per quarter" % (part, tpq))
        ticks = whole // int(m.group(1))
        add = ticks
        for _ in m.group(2):
            add //= 2
            ticks += add
        if m.group(3):
            if ticks * 2 % 3:
                raise NotationError("triplet '%s' does not fit %d ticks per quarter" % (part, tpq))
            ticks = ticks * 2 // 3
        total += ticks
    return total


class Track:
    def __init__(self, name, opts):
        self.name = name
        self.tiles = "tiles" in opts
        self.render = "norender" not in opts
        self.drums = "drums" in opts
        self.channel = 9 if self.drums else int(opts.get("channel", 0))
        self.program = int(opts.get("program", 0))
        self.velocity = int(opts.get("velocity", 90))
        self.tokens = []
        self.notes = []  # (start tick, length in ticks, pitch, velocity)
        self.end = 0


class Song:
    def __init__(self):
        self.meta = {}
        self.macros = {}
        self.tracks = []

    @property
    def tpq(self):
        return int(self.meta.get("tpq", "96"))

    @property
    def tempo(self):
        return float(self.meta.get("tempo", "120"))


def _parse_opts(words):
    opts = {}
    for w in words:
        if "=" in w:
            k, v = w.split("=", 1)
            opts[k] = v
        else:
            opts[w] = True
    return opts


def parse_song(text):
    song = Song()
    current = None
    for lineno, raw in enumerate(text.splitlines(), 1):
        # '#' also marks sharps, so a comment needs a blank (or the line start) before it.
        line = re.split(r"(?:^|\s)#\s", " " + raw, maxsplit=1)[0].strip()
        if not line:
            continue
        try:
            if line.startswith("[") and line.endswith("]"):
                words = line[1:-1].split()
                if not words:
                    raise NotationError("empty track header")
                current = Track(words[0], _parse_opts(words[1:]))
                song.tracks.append(current)
            elif line.startswith("@"):
                m = re.match(r"^@(\w+)\s*=\s*(.*)$", line)
                if not m:
                    raise NotationError("bad macro line")
                song.macros[m.group(1)] = m.group(2).split()
            elif current is None and re.match(r"^\w+\s*:", line):
                key, value = line.split(":", 1)
                key = key.strip()
                if key not in HEADER_KEYS:
                    raise NotationError("unknown header '%s'" % key)
                song.meta[key] = value.strip()
            elif current is not None:
                current.tokens.extend(line.split())
            else:
                raise NotationError("notes before the first track header")
        except NotationError as e:
            raise NotationError("line %d: %s" % (lineno, e)) from None
    for tr in song.tracks:
        _compile_track(song, tr)
    return song


def _expand(song, tokens, depth=0):
    if depth > 16:
        raise NotationError("macros nest too deep")
    for tok in tokens:
        if tok.startswith("$"):
            name, _, count = tok[1:].partition("*")
            if name not in song.macros:
                raise NotationError("unknown macro '%s'" % name)
            for _ in range(int(count) if count else 1):
                yield from _expand(song, song.macros[name], depth + 1)
        else:
            yield tok


def _compile_track(song, tr):
    tpq = song.tpq
    tick = 0
    length = tpq
    velocity = tr.velocity
    shift = 0
    for tok in _expand(song, tr.tokens):
        try:
            if tok == "|":
                continue
            if re.match(r"^v\d+$", tok):
                velocity = int(tok[1:])
                if not 1 <= velocity <= 127:
                    raise NotationError("velocity out of range")
                continue
            if re.match(r"^o[+-]\d+$", tok):
                shift = int(tok[1:]) * 12
                continue
            body, _, dur = tok.partition(":")
            staccato = body.endswith("'")
            if staccato:
                body = body[:-1]
            if dur.endswith("'"):
                staccato = True
                dur = dur[:-1]
            if dur:
                length = parse_duration(dur, tpq)
            if body == "r":
                tick += length
                continue
            sounding = length // 2 if staccato else length
            for p in body.split("+"):
                pitch = (int(p) if tr.drums and p.isdigit() else parse_pitch(p)) + (0 if tr.drums else shift)
                if not 0 <= pitch <= 127:
                    raise NotationError("pitch out of range after octave shift")
                tr.notes.append((tick, sounding, pitch, velocity))
            tick += length
        except NotationError as e:
            raise NotationError("track %s, token '%s': %s" % (tr.name, tok, e)) from None
    tr.end = tick


def _vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _chunk(kind, data):
    return kind + struct.pack(">I", len(data)) + data


def _track_bytes(events):
    # events: (tick, order, bytes); offs sort before ons at one tick, so a key
    # struck again right after its release pairs with its own note-on.
    events.sort(key=lambda e: (e[0], e[1]))
    out = bytearray()
    last = 0
    for tick, _, data in events:
        out += _vlq(tick - last) + data
        last = tick
    out += _vlq(0) + b"\xff\x2f\x00"
    return _chunk(b"MTrk", bytes(out))


def _meta_text(kind, text):
    raw = text.encode("utf-8")
    return bytes([0xFF, kind]) + _vlq(len(raw)) + raw


def song_to_midi(song, full=False):
    tpq = song.tpq
    conductor = [(0, 0, _meta_text(0x03, song.meta.get("name", "")))]
    # The board places tiles by seconds at the rounded tempo but sizes them by
    # ticks; a whole tempo keeps the two in step.
    if song.tempo != int(song.tempo):
        raise NotationError("tempo must be a whole number of quarters per minute")
    mpq = int(round(60_000_000 / song.tempo))
    conductor.append((0, 1, b"\xff\x51\x03" + mpq.to_bytes(3, "big")))
    if "time" in song.meta:
        num, den = song.meta["time"].split("/")
        # The game scales its tempo by the denominator; only quarters keep it.
        if den.strip() != "4":
            raise NotationError("time signature must count quarters")
        conductor.append((0, 2, bytes([0xFF, 0x58, 4, int(num), 2, 24, 8])))
    chunks = [_track_bytes(conductor)]
    for tr in song.tracks:
        if full and not tr.render:
            continue
        if not full and not tr.tiles:
            continue
        ev = [(0, 0, _meta_text(0x03, tr.name))]
        if not tr.drums:
            ev.append((0, 1, bytes([0xC0 | tr.channel, tr.program])))
        for start, length, pitch, vel in tr.notes:
            ev.append((start, 3, bytes([0x90 | tr.channel, pitch, vel])))
            ev.append((start + length, 2, bytes([0x80 | tr.channel, pitch, 0])))
        chunks.append(_track_bytes(ev))
    header = _chunk(b"MThd", struct.pack(">HHH", 1, len(chunks), tpq))
    return header + b"".join(chunks)


def load(path):
    with open(path, encoding="utf-8") as f:
        return parse_song(f.read())


def main(argv):
    full = False
    if argv and argv[0] == "--full":
        full = True
        argv = argv[1:]
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        song = load(argv[0])
        data = song_to_midi(song, full)
    except (NotationError, OSError, ValueError) as e:
        print("%s: %s" % (argv[0], e), file=sys.stderr)
        return 1
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
