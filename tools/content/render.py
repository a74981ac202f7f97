#!/usr/bin/env python3
"""Audio rendering with fluidsynth and a General MIDI sound font.

    render.py song FULL.mid OUT.mp3      backing track: WAV, mono, MP3
    render.py samples OUTDIR [LO HI]     piano samples OUTDIR/{n}.wav
    render.py miss OUT.wav               the miss sound

Needs fluidsynth, sox and lame (Debian: fluidsynth fluid-soundfont-gm sox lame).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import notation  # noqa: E402

SOUND_FONT = os.environ.get("SOUND_FONT", "/usr/share/sounds/sf2/FluidR3_GM.sf2")
MP3_KBPS = 64
SAMPLE_RATE = 24000
SAMPLE_SECONDS = 1.3


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def fluid(mid, wav, reverb=True):
    run(["fluidsynth", "-ni", "-q", "-R", "1" if reverb else "0", "-C", "0",
         "-g", "0.7", "-r", "44100", "-F", wav, SOUND_FONT, mid])


def wav_to_mp3(wav, mp3, kbps=MP3_KBPS, loop_seconds=None):
    with tempfile.TemporaryDirectory() as tmp:
        mono = os.path.join(tmp, "mono.wav")
        if loop_seconds:
            # A loop ends exactly on its last bar, so it restarts in time.
            tail = ["trim", "0", "%.4f" % loop_seconds, "fade", "t", "0",
                    "%.4f" % loop_seconds, "0.08"]
        else:
            # The trailing silence goes, the reverb tail stays.
            tail = ["reverse", "silence", "1", "0.05", "-70d", "reverse"]
        run(["sox", wav, "-b", "16", mono, "remix", "-", "gain", "-n", "-1"] + tail)
        run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "-q", "2", mono, mp3])


def render_song(full_mid, mp3, loop_seconds=None):
    os.makedirs(os.path.dirname(os.path.abspath(mp3)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "full.wav")
        fluid(full_mid, wav)
        wav_to_mp3(wav, mp3, loop_seconds=loop_seconds)


def _one_shot(pitches, seconds, velocity, program=0, tempo=120):
    song = notation.Song()
    song.meta = {"name": "sample", "tempo": str(tempo), "tpq": "96"}
    tr = notation.Track("piano", {"program": str(program)})
    ticks = int(round(seconds * tempo / 60 * 96))
    tr.notes = [(0, ticks, p, velocity) for p in pitches]
    song.tracks = [tr]
    tr.render = True
    return notation.song_to_midi(song, full=True)


def _render_shot(midi_bytes, out_wav, seconds, fade):
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "s.mid")
        wav = os.path.join(tmp, "s.wav")
        with open(mid, "wb") as f:
            f.write(midi_bytes)
        fluid(mid, wav, reverb=False)
        # The attack starts the clip, so a tap sounds at once.
        run(["sox", wav, "-b", "16", out_wav, "remix", "-", "rate", str(SAMPLE_RATE),
             "silence", "1", "0.001", "-60d", "trim", "0", str(seconds),
             "fade", "t", "0", str(seconds), str(fade), "gain", "-n", "-1"])


def render_samples(outdir, lo=21, hi=108):
    os.makedirs(outdir, exist_ok=True)
    for n in range(lo, hi + 1):
        _render_shot(_one_shot([n], 1.0, 100), os.path.join(outdir, "%d.wav" % n),
                     SAMPLE_SECONDS, 0.4)


def render_miss(out_wav):
    os.makedirs(os.path.dirname(os.path.abspath(out_wav)), exist_ok=True)
    # A hard low cluster: unmistakably a wrong note, and short.
    _render_shot(_one_shot([33, 34, 40, 41], 0.35, 127), out_wav, 0.7, 0.3)


def main(argv):
    if len(argv) >= 3 and argv[0] == "song":
        render_song(argv[1], argv[2])
    elif len(argv) in (2, 4) and argv[0] == "samples":
        lo, hi = (int(argv[2]), int(argv[3])) if len(argv) == 4 else (21, 108)
        render_samples(argv[1], lo, hi)
    elif len(argv) == 2 and argv[0] == "miss":
        render_miss(argv[1])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
