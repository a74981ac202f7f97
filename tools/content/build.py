#!/usr/bin/env python3
"""Builds the built-in songs and sounds under assets/ from tools/content/songs.

    build.py                  everything: MIDI files, catalogue, backing tracks,
                              menu music, piano samples, miss sound
    build.py --no-audio       only the MIDI files, the catalogue and the list of
                              built-in files (no fluidsynth needed)
    build.py --song ID        one song's files only (and the texts)

Each song file's header gives its catalogue row; its tracks marked "tiles"
become the game's MIDI file, and for a song with a backing track every track
is rendered to the MP3. Files are named by their media-cache names, which is
how the loading screen asks for built-in copies.
"""
import glob
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_assets  # noqa: E402
import notation  # noqa: E402
import render  # noqa: E402

ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
SONG_HOST = "https://static.velkari.invalid/data/Songs/"
COLUMNS = ["id", "songName", "author", "typeData", "typeValue", "location",
           "urlMidiFile", "urlSongFile", "tickPerTile", "theme"]
# Text files the file store serves under their download names.
STORE_FILES = [("songdata_global.txt", "Configs/songdata_global.txt"),
               ("localization.txt", "Configs/localization.txt")]


def load_songs():
    songs = []
    for path in sorted(glob.glob(os.path.join(HERE, "songs", "*.song"))):
        song = notation.load(path)
        song.path = path
        songs.append(song)
    return songs


def catalogue_songs(songs):
    listed = [s for s in songs if s.meta.get("mode") in ("piano", "mp3")]
    listed.sort(key=lambda s: int(s.meta["order"]))
    ids = [s.meta["id"] for s in listed]
    if len(set(ids)) != len(ids):
        raise SystemExit("song ids repeat: %s" % ids)
    return listed


def file_names(song):
    m = song.meta
    return (check_assets.cache_name(m["id"], m["name"], m["author"], "mid"),
            check_assets.cache_name(m["id"], m["name"], m["author"], "mp3"))


def row(song):
    m = song.meta
    mid, _ = file_names(song)
    has_mp3 = m["mode"] == "mp3"
    values = {
        "id": m["id"], "songName": m["name"], "author": m["author"],
        "typeData": m.get("type", "free"), "typeValue": m.get("price", "0"),
        "location": m["location"],
        "urlMidiFile": SONG_HOST + m["id"] + ".mid",
        "urlSongFile": SONG_HOST + m["id"] + ".mp3" if has_mp3 else "",
        "tickPerTile": m.get("ticks", "48"), "theme": m.get("theme", ""),
    }
    for v in values.values():
        if "\t" in v or "\n" in v:
            raise SystemExit("%s: a catalogue cell holds a tab or line break" % song.path)
    return "\t".join(values[c] for c in COLUMNS)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)


def render_full(song, mp3_path, loop=False):
    with tempfile.TemporaryDirectory() as tmp:
        full = os.path.join(tmp, "full.mid")
        write(full, notation.song_to_midi(song, full=True))
        seconds = max(t.end for t in song.tracks) / song.tpq * 60 / song.tempo
        render.render_song(full, mp3_path, loop_seconds=seconds if loop else None)


def main(argv):
    audio = "--no-audio" not in argv
    only = argv[argv.index("--song") + 1] if "--song" in argv else None
    songs = load_songs()
    listed = catalogue_songs(songs)

    manifest = ["fileName\tpath\towner"]
    manifest += ["%s\t%s\tXLoader" % item for item in STORE_FILES]
    for song in listed:
        mid, mp3 = file_names(song)
        manifest.append("%s\tSongs/%s\tGameServices" % (mid, mid))
        if song.meta["mode"] == "mp3":
            manifest.append("%s\tSongs/%s\tGameServices" % (mp3, mp3))
        if only and song.meta["id"] != only:
            continue
        write(os.path.join(ASSETS, "Songs", mid), notation.song_to_midi(song))
        if audio and song.meta["mode"] == "mp3":
            print("rendering", song.meta["name"])
            render_full(song, os.path.join(ASSETS, "Songs", mp3))
    write(os.path.join(ASSETS, "embedded.txt"), "\n".join(manifest) + "\n")
    write(os.path.join(ASSETS, "Configs", "songdata_global.txt"),
          "\n".join(["\t".join(COLUMNS)] + [row(s) for s in listed]) + "\n")

    if audio and not only:
        for song in songs:
            if song.meta.get("mode") == "menu":
                print("rendering menu music")
                render_full(song, os.path.join(ASSETS, "Sounds", "menu.mp3"), loop=True)
        print("rendering piano samples")
        render.render_samples(os.path.join(ASSETS, "Piano"))
        render.render_miss(os.path.join(ASSETS, "Sounds", "miss.wav"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
