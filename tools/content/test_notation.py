#!/usr/bin/env python3
"""Checks of the notation writer, read back with the game's pairing rules.

    python3 tools/content/test_notation.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_assets  # noqa: E402
import notation  # noqa: E402

HEAD = "name: T\ntempo: 120\ntpq: 96\ntime: 4/4\n"


def notes_of(body, full=False, head=HEAD):
    song = notation.parse_song(head + body)
    _, _, _, tracks = check_assets.read_midi(notation.song_to_midi(song, full))
    # (start, length, pitch, velocity), sorted by start then pitch
    return [sorted(tr, key=lambda n: (n[0], n[2])) for tr in tracks[1:]]


class Notes(unittest.TestCase):
    def test_pitches_lengths_and_rests(self):
        cases = [
            ("c4", [(0, 96, 60)]),
            ("c#4 db4 b3 cb4", [(0, 96, 61), (96, 96, 61), (192, 96, 59), (288, 96, 59)]),
            ("c-1:1 g9:16", [(0, 384, 0), (384, 24, 127)]),
            ("c4:8 d4 r e4:4", [(0, 48, 60), (48, 48, 62), (144, 96, 64)]),   # lengths stick
            ("c4:4. d4:8.. e4:8t", [(0, 144, 60), (144, 84, 62), (228, 32, 64)]),
            ("c4:2_8 d4:8'", [(0, 240, 60), (240, 24, 62)]),                 # tie, staccato
            ("c4+e4+g4:2 o+1 c4 o+0 c4", [(0, 192, 60), (0, 192, 64), (0, 192, 67),
                                          (192, 192, 72), (384, 192, 60)]),
        ]
        for body, want in cases:
            with self.subTest(body=body):
                got = notes_of("[t tiles]\n" + body + "\n")[0]
                self.assertEqual([n[:3] for n in got], want)

    def test_repeated_key_pairs_with_its_own_note(self):
        # The release and the next strike of one key share a tick.
        got = notes_of("[t tiles]\nc4:8 c4 c4\n")[0]
        self.assertEqual([n[:2] for n in got], [(0, 48), (48, 48), (96, 48)])

    def test_phrases_velocity_and_drums(self):
        body = "@A = c4:8 d4\n@B = $A*2 e4\n[t tiles velocity=50]\n$B v99 $A\n[k drums]\n36:4 42\n"
        song = notation.parse_song(HEAD + body)
        t, k = notes_of(body, full=True)
        self.assertEqual([n[2] for n in t], [60, 62, 60, 62, 64, 60, 62])
        self.assertEqual([n[3] for n in t], [50] * 5 + [99] * 2)
        self.assertEqual([n[2] for n in k], [36, 42])
        self.assertEqual(song.tracks[1].channel, 9)

    def test_only_tile_tracks_go_into_the_game_file(self):
        body = "[m tiles]\nc5 d5\n[b]\nc3 d3\n[x norender]\nc2\n"
        self.assertEqual(len(notes_of(body)), 1)
        self.assertEqual(len(notes_of(body, full=True)), 2)

    def test_comments_and_bar_lines(self):
        got = notes_of("# a comment\n[t tiles]  # another\nc4 | d#4 # e4\n")[0]
        self.assertEqual([n[2] for n in got], [60, 63])

    def test_errors_name_the_place(self):
        cases = [
            ("[t]\nh4\n", "bad pitch"),
            ("[t]\nc4:5\n", "bad duration"),
            ("[t]\n$NOPE\n", "unknown macro"),
            ("[t]\nv200 c4\n", "velocity"),
            ("c4\n", "before the first track"),
            ("@A = $A\n[t]\n$A\n", "nest too deep"),
        ]
        for body, message in cases:
            with self.subTest(body=body):
                with self.assertRaises(notation.NotationError) as ctx:
                    notation.song_to_midi(notation.parse_song(HEAD + body))
                self.assertIn(message, str(ctx.exception))
        for head, message in [("tempo: 100.5\n", "whole number"), ("time: 6/8\n", "quarters")]:
            with self.subTest(head=head):
                with self.assertRaises(notation.NotationError) as ctx:
                    notation.song_to_midi(notation.parse_song("name: T\n" + head + "[t]\nc4\n"))
                self.assertIn(message, str(ctx.exception))

    def test_tempo_and_ticks_reach_the_file(self):
        song = notation.parse_song("name: T\ntempo: 75\ntpq: 192\n[t tiles]\nc4\n")
        tpq, mpq, dd, _ = check_assets.read_midi(notation.song_to_midi(song))
        self.assertEqual((tpq, mpq, dd), (192, 800000, 2))


class CacheNames(unittest.TestCase):
    def test_only_letters_and_digits_stay(self):
        self.assertEqual(check_assets.cache_name(12, "Für Elise", "Beethoven", "mid"), "12FrEliseBeethoven.mid")
        self.assertEqual(check_assets.cache_name(27, "Gymnopédie No. 1", "Satie", "mp3"), "27GymnopdieNo1Satie.mp3")


if __name__ == "__main__":
    unittest.main()
