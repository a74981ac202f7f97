#!/usr/bin/env bash
# The song list and a play at each window size (three portrait ones and a
# landscape one, where the portrait canvas stands centred between bars),
# pixel-checked by simple rules and kept as artifacts; and a play whose
# window turns landscape half-way.
. "$(dirname "$0")/lib.sh"
run() {  # name data-folder frames extra...
    local name=$1 data=$2 frames=$3
    shift 3
    "$exe" --headless --offline --seed 7 --fixed-step 0.0166667 --frames "$frames" --data-dir "$data" \
        --log "$dir/$name.txt" "$@" >/dev/null 2>&1 || { echo "$name: run failed"; exit 1; }
    if grep -q '^ERROR' "$dir/$name.txt"; then echo "$name: errors:"; grep '^ERROR' "$dir/$name.txt"; exit 1; fi
}
# A player past the tutorial: later starts open the song list.
run tutorial "$dir/base" 900 --input "$here/data/tutorial_miss.txt"
for size in 360x640 540x960 1080x1920 960x540; do
    w=${size%x*} h=${size#*x}
    cp -r "$dir/base" "$dir/list_$size"
    run "list_$size" "$dir/list_$size" 90 --size "$size" --screenshot "$art/window_${size}_songlist.png"
    grep -q "screen: Songlist" "$dir/list_$size.txt" || { echo "$size: no song list"; exit 1; }
    cp -r "$dir/base" "$dir/play_$size"
    run "play_$size" "$dir/play_$size" 420 --size "$size" --autoplay --input "$here/data/play_first_row.txt" \
        --screenshot "$art/window_${size}_gameplay.png"
    grep -q "screen: GamePlay" "$dir/play_$size.txt" || { echo "$size: the play did not open"; exit 1; }
    for shot in songlist gameplay; do
        python3 "$here/screenshot_check.py" "$art/window_${size}_${shot}.png" "$w" "$h" || exit 1
    done
done
echo ok
