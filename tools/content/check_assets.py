#!/usr/bin/env python3
"""Checks the built-in songs the way the game reads them.

    check_assets.py [ASSETS_DIR] [--stats]

For every catalogue row: its MIDI file is registered and found under its
media-cache name, reads as the game reads it and makes at least 50 note
groups; a song with a backing track has an MP3 (decoded with lame) that lasts
at least to the end of its last note; every pitch a piano song sounds has a
sample Piano/{n}. --stats prints each song's figures (length, tiles per
second, pairs, long tiles). Exits 1 on any failure.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import wave

MIN_GROUPS = 50


def cache_name(song_id, name, author, ext):
    key = "%s_%s_%s" % (song_id, name, author)
    return re.sub(r"[^0-9A-Za-z]", "", key.strip()) + "." + ext


def _vlq(data, pos):
    value = 0
    for _ in range(4):
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos
    raise ValueError("variable-length number too long")


def read_midi(data):
    """(ticks per quarter, first tempo, first time-signature power, tracks of notes).

    Notes are (start tick, length in ticks, pitch, velocity), paired per key
    last-in first-out, in note-off order, as the game pairs them."""
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file")
    hlen = struct.unpack(">I", data[4:8])[0]
    _, ntracks, division = struct.unpack(">HHH", data[8:14])
    tpq = division & 0x7FFF
    pos = 8 + hlen
    tempo, dd = None, None
    tracks = []
    for _ in range(ntracks):
        if data[pos:pos + 4] != b"MTrk":
            raise ValueError("bad track chunk")
        tlen = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        end = pos + 8 + tlen
        if end > len(data):
            raise ValueError("truncated track")
        pos += 8
        tick, status = 0, 0
        pending, notes = {}, []
        while pos < end:
            delta, pos = _vlq(data, pos)
            tick += delta
            b = data[pos]
            if b == 0xFF:
                kind = data[pos + 1]
                ln, pos = _vlq(data, pos + 2)
                body = data[pos:pos + ln]
                pos += ln
                if kind == 0x51 and tempo is None:
                    tempo = int.from_bytes(body[:3], "big")
                if kind == 0x58 and dd is None:
                    dd = body[1]
                continue
            if b in (0xF0, 0xF7):
                ln, pos = _vlq(data, pos + 1)
                pos += ln
                continue
            if b & 0x80:
                status = b
                pos += 1
            kind = status & 0xF0
            size = 1 if kind in (0xC0, 0xD0) else 2
            d = data[pos:pos + size]
            pos += size
            if kind == 0x90 and d[1] > 0:
                pending.setdefault(d[0], []).append((tick, d[1]))
            elif kind == 0x80 or (kind == 0x90 and d[1] == 0):
                stack = pending.get(d[0])
                if stack:
                    on, vel = stack.pop()
                    notes.append((on, tick - on, d[0], vel))
        tracks.append(notes)
        pos = end
    return tpq, tempo if tempo is not None else 500000, dd if dd is not None else 2, tracks


def song_groups(data, tick_per_tile, midi_sound):
    tpq, mpq, dd, tracks = read_midi(data)
    bpm = 120.0 if mpq is None else 60_000_000 / mpq * (2 ** dd * 0.25)
    tick_dur = mpq / 1_000_000 / tpq
    merged = [n for tr in tracks if len(tr) > 9 for n in tr]
    merged.sort(key=lambda n: n[0])
    info = {"tpq": tpq, "bpm": round(bpm), "tick_duration": tick_dur, "notes": merged}
    if not midi_sound:
        # One tile per note; its own length.
        info["groups"] = [(n[0], n[1], [n]) for n in merged]
        return info
    w_ticks = tick_per_tile * 0.8
    groups = []
    i = 0
    while i < len(merged):
        t0 = merged[i][0]
        j = i
        while j < len(merged) and merged[j][0] - t0 <= w_ticks:
            j += 1
        groups.append([t0, tick_per_tile, merged[i:j]])
        i = j
    for a in range(len(groups) - 1):
        groups[a][1] = groups[a + 1][0] - groups[a][0]
    out = []
    for a, g in enumerate(groups):
        out.append(tuple(g))
        if a < len(groups) - 1 and any(n[1] <= tick_per_tile // 2 for n in g[2]):
            out.append((g[0], g[1], []))  # silent twin
    info["groups"] = out
    return info


def mp3_seconds(path):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        with wave.open(wav) as w:
            return w.getnframes() / w.getframerate()


def read_catalogue(path):
    with open(path, encoding="utf-8") as f:
        lines = [ln.rstrip("\r\n") for ln in f if ln.strip()]
    head = lines[0].split("\t")
    return [dict(zip(head, ln.split("\t"))) for ln in lines[1:]]


def read_manifest(path):
    with open(path, encoding="utf-8") as f:
        rows = [ln.rstrip("\n").split("\t") for ln in f if ln.strip()]
    return {r[0]: r[1] for r in rows[1:]}


def resolve(assets, res_path):
    full = os.path.join(assets, res_path)
    if os.path.isfile(full):
        return full
    folder, stem = os.path.split(full)
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            if os.path.splitext(name)[0] == stem:
                return os.path.join(folder, name)
    return None


def main(argv):
    stats = "--stats" in argv
    args = [a for a in argv if a != "--stats"]
    here = os.path.dirname(os.path.abspath(__file__))
    assets = args[0] if args else os.path.join(here, "..", "..", "assets")
    manifest = read_manifest(os.path.join(assets, "embedded.txt"))
    failures = []
    for row in read_catalogue(os.path.join(assets, "Configs", "songdata_global.txt")):
        label = "%s %s" % (row["id"], row["songName"])
        tpt = int(row.get("tickPerTile") or 48)
        has_mp3 = bool(row.get("urlSongFile", "").strip())
        mid_name = cache_name(row["id"], row["songName"], row["author"], "mid")
        if mid_name not in manifest or not resolve(assets, manifest[mid_name]):
            failures.append("%s: no built-in MIDI file %s" % (label, mid_name))
            continue
        with open(resolve(assets, manifest[mid_name]), "rb") as f:
            data = f.read()
        try:
            info = song_groups(data, tpt, not has_mp3)
        except (ValueError, IndexError) as e:
            failures.append("%s: MIDI file does not read: %s" % (label, e))
            continue
        groups = info["groups"]
        if len(groups) < MIN_GROUPS:
            failures.append("%s: %d note groups, fewer than %d" % (label, len(groups), MIN_GROUPS))
        notes = info["notes"]
        last_end = max((n[0] + n[1] for n in notes), default=0) * info["tick_duration"]
        if has_mp3:
            mp3_name = cache_name(row["id"], row["songName"], row["author"], "mp3")
            mp3 = resolve(assets, manifest.get(mp3_name, "-"))
            if not mp3:
                failures.append("%s: no built-in MP3 %s" % (label, mp3_name))
            else:
                try:
                    seconds = mp3_seconds(mp3)
                except (subprocess.CalledProcessError, wave.Error) as e:
                    failures.append("%s: MP3 does not decode: %s" % (label, e))
                    seconds = None
                if seconds is not None and seconds < last_end:
                    failures.append("%s: MP3 lasts %.2f s, last note ends at %.2f s" % (label, seconds, last_end))
        else:
            missing = [p for p in sorted({n[2] for g in groups for n in g[2]})
                       if not resolve(assets, "Piano/%d" % p)]
            if missing:
                failures.append("%s: no sample Piano/{%s}" % (label, ",".join(map(str, missing))))
        if stats:
            steps = info["tpq"] / tpt * info["bpm"] / 60
            twins = sum(1 for g in groups if has_mp3 is False and not g[2])
            longs = sum(1 for g in groups if g[1] > 1.125 * tpt)
            small = sum(1 for g in groups if g[1] < tpt * 0.75)
            pitches = sorted({n[2] for n in notes})
            print("%-28s %-5s %5.1f s  %4d groups  %4.2f steps/s  pairs %3d  long %3d  small %3d  pitches %d-%d"
                  % (label[:28], "mp3" if has_mp3 else "piano", last_end, len(groups), steps, twins,
                     longs, small, pitches[0] if pitches else 0, pitches[-1] if pitches else 0))
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("all built-in songs check out")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
