# Sourced by the end-to-end scripts, run as `bash SCRIPT EXE`: the program
# under test, this folder, a fresh folder removed at exit, where kept
# pictures go, and runs of the program.
set -u
exe="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
art="$(dirname "$exe")/tests/test_artifacts"
mkdir -p "$art"

# One headless offline run on $dir/data at 60 steps a second: FRAMES LOG
# [FLAGS...], LOG a name in $dir.
run_game() {
    local frames=$1 log=$2
    shift 2
    "$exe" --headless --offline --fixed-step 0.0166667 --frames "$frames" --data-dir "$dir/data" --log "$dir/$log" "$@"
}

# From the song list (the first start plays the tutorial), a tap at frame
# 200 on the point X Y of the 1080 x 1920 canvas; the run stops after FRAMES
# with $dir/log2.txt and $dir/shot2.png, the picture kept as NAME in $art.
tap_from_songlist() {  # X Y FRAMES NAME
    run_game 120 log1.txt --screenshot "$dir/shot1.png" || { echo "first run failed"; exit 1; }
    printf '200 tap %s %s\n' "$1" "$2" > "$dir/input.txt"
    run_game "$3" log2.txt --screenshot "$dir/shot2.png" --input "$dir/input.txt" || { echo "second run failed"; exit 1; }
    cp "$dir/shot2.png" "$art/$4" 2>/dev/null
    grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the song list did not open"; exit 1; }
    if grep -q "Screen not found" "$dir/log2.txt"; then echo "a screen is missing"; exit 1; fi
}
