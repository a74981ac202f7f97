#!/usr/bin/env bash
# A first offline start goes straight to the tutorial song, and the second
# start finds the profile the first one saved.
. "$(dirname "$0")/lib.sh"
run() {
    run_game 600 "$1" || { echo "run $1 failed"; cat "$dir/$1"; exit 1; }
}
run first.txt
grep -q 'screen: GamePlay' "$dir/first.txt" || { echo "no GamePlay screen"; cat "$dir/first.txt"; exit 1; }
[ -f "$dir/data/USERDATA_PROFILE" ] || { echo "no profile saved"; exit 1; }
# A healthy first start reports no error.
errors=$(grep '^ERROR' "$dir/first.txt" || true)
[ -z "$errors" ] || { echo "error lines on a healthy first start:"; echo "$errors"; exit 1; }
grep '"song_play"' "$dir/data/analytics.jsonl" | grep -q '"tutorial"' || {
    echo "no song_play with placement tutorial"; cat "$dir/data/analytics.jsonl"; exit 1; }
run second.txt
grep -q 'USERDATA_PROFILE could not be read' "$dir/second.txt" && { echo "second run could not read the profile"; exit 1; }
n=$(grep '"backend":"engine"' "$dir/data/analytics.jsonl" | grep '"song_play"' | grep -c '"tutorial"')
[ "$n" -eq 1 ] || { echo "the tutorial started $n times over two runs"; exit 1; }
echo ok
