#!/usr/bin/env bash
# Builds the MIDI reader's fuzz target with clang's libFuzzer and runs it.
#   tools/fuzz/run.sh [SECONDS] [extra libFuzzer flags...]
# Needs clang++ (14 or later) and its runtime (Debian: libclang-rt-14-dev).
# New inputs go to build/fuzz/corpus; the committed seeds in tools/fuzz/corpus
# are only read. A finding is written to build/fuzz/ as crash-*, leak-* or timeout-*.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
shift || true
cxx=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}
out=build/fuzz
mkdir -p "$out/corpus"
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -Isrc \
    tools/fuzz/midi_fuzz.cc src/play/midi_parser.cpp src/play/midi_to_notes.cpp src/play/json_out.cpp \
    src/play/note_groups.cpp src/play/song_blocks.cpp src/platform/engine/log.cpp -pthread -o "$out/midi_fuzz"
cd "$out"
exec ./midi_fuzz -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -dict=../../tools/fuzz/midi.dict "$@" corpus ../../tools/fuzz/corpus
