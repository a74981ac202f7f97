#!/usr/bin/env bash
# The game as a player meets it, as far as the tour script reaches: a fresh
# start plays the tutorial, misses, declines the continue offer, watches the
# result screen's ad, goes to the song list, the rankings and the daily
# challenge and back; every screen's "screen: NAME" line comes in order, no
# ERROR line, the steps' analytics events are in analytics.jsonl, a restart
# reads the play back, and each screen's picture at 540x960 is kept and
# pixel-checked.
. "$(dirname "$0")/lib.sh"
script="$here/data/tour.txt"
play() {  # name frames
    mkdir -p "$dir/$1"
    "$exe" --headless --offline --seed 7 --fixed-step 0.0166667 --frames "$2" --data-dir "$dir/$1/data" \
        --input "$script" --log "$dir/$1/log.txt" --screenshot "$dir/$1/shot.png" >/dev/null 2>&1 ||
        { echo "run $1 exited $?"; exit 1; }
}
play whole 2420
log="$dir/whole/log.txt"
order=$(grep -o 'screen: [A-Za-z]*' "$log" | cut -d' ' -f2 | tr '\n' ' ')
want="GamePlay Result Songlist Leaderboard Challenge Songlist "
[ "$order" = "$want" ] || { echo "screens: $order, wanted $want"; exit 1; }
if grep -q '^ERROR' "$log"; then echo "errors in the log:"; grep '^ERROR' "$log"; exit 1; fi
for event in song_play song_start song_end; do
    grep -q "\"event\":\"$event\"" "$dir/whole/data/analytics.jsonl" || { echo "no $event in analytics.jsonl"; exit 1; }
done
# A restart reads everything back: it opens the song list, the tutorial done.
"$exe" --headless --offline --fixed-step 0.0166667 --frames 60 --data-dir "$dir/whole/data" \
    --log "$dir/again.txt" >/dev/null 2>&1 || { echo "the restart failed"; exit 1; }
grep -q "screen: Songlist" "$dir/again.txt" || { echo "the restart did not open the song list"; exit 1; }
grep -q "screen: GamePlay" "$dir/again.txt" && { echo "the restart played the tutorial again"; exit 1; }

# A picture of each screen, the run stopped while it shows.
for stop in songlist:2030 leaderboard:2130 challenge:2300; do
    name=${stop%:*} frames=${stop#*:}
    play "$name" "$frames"
    cp "$dir/$name/shot.png" "$art/tour_${name}_540x960.png"
    python3 "$here/screenshot_check.py" "$art/tour_${name}_540x960.png" 540 960 || exit 1
done
echo ok
