#!/usr/bin/env bash
# Builds midinotes and the in-process loop (midi_inprocess.cpp) from a commit
# of this repository, or from the working tree, into OUT_DIR, so that an
# earlier build can be measured beside this one:
#   midi_baseline.sh COMMIT|worktree OUT_DIR
# then e.g.
#   OUT_DIR/midi_inprocess 30 corpus/ large.mid
#   bench/scripts/midinotes_process.sh large.mid 5 OLD/midinotes NEW/midinotes
#   bench/scripts/midinotes_compare.py OLD/midinotes NEW/midinotes corpus/
#   bench/scripts/midinotes_compare.py NEW/midinotes bench/scripts/midinotes_ref.mjs corpus/
#   bench/scripts/midi_vs_ref.py 8 NEW/midi_inprocess --core 2 corpus/ large.mid
# Only the MIDI sources are compiled (-O3, as the release preset), not the game.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rev=$1 out=$(mkdir -p "$2" && cd "$2" && pwd)
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
if [[ $rev == worktree ]]; then
    cp -r "$root/src" "$root/tools" "$src/"
else
    git -C "$root" archive "$rev" src tools | tar -x -C "$src"
fi
cxx=${CXX:-g++}
flags=(-std=c++20 -O3 -DNDEBUG -I"$src/src" -pthread)
libs=()
for f in play/song_blocks.cpp play/midi_parser.cpp play/midi_to_notes.cpp play/note_groups.cpp play/json_out.cpp platform/engine/log.cpp; do
    [[ -f $src/src/$f ]] && libs+=("$src/src/$f")
done
grep -q GroupSongNotes "$src/src/play/note_groups.hpp" || flags+=(-DVK_STEPWISE)
"$cxx" "${flags[@]}" "$src/tools/midinotes/main.cpp" "${libs[@]}" -o "$out/midinotes"
"$cxx" "${flags[@]}" "$here/midi_inprocess.cpp" "${libs[@]}" -o "$out/midi_inprocess"
echo "built $out/midinotes and $out/midi_inprocess from $rev"
