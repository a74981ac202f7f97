#!/usr/bin/env bash
# The game as a player meets it, in one run from a fresh data folder
# (tests/e2e/data/tour.txt): the tutorial, a miss, the continue offer
# declined, the result and its ad; the song list; a priced song bought with
# the diamonds of a watched video, played, missed, its free revive and offer
# let go, its result; the rating popup; the song's own leaderboard, the
# rankings, the daily challenge played and its score posted to the embedded
# back end; the settings, the sound switched off. Then a restart
# (tour_restart.txt) reads it all back. Checked: every screen's "screen: NAME"
# line and every popup in order, no ERROR line, each step's analytics events,
# the files of the data folder, and a picture of each screen at 540x960, kept
# in test_artifacts and pixel-checked.
. "$(dirname "$0")/lib.sh"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"  # the runs start in the shots folder
mkdir -p "$dir/shots"
data="$dir/data"
fail() { echo "$1"; exit 1; }
# Pictures named in the scripts land in the current folder: the shots folder.
run() {  # log frames script [flags]
    local log="$1" frames="$2" script="$3"
    shift 3
    (cd "$dir/shots" && "$exe" --headless --offline --seed 7 --fixed-step 0.0166667 --frames "$frames" \
        --data-dir "$data" --input "$script" --log "$dir/$log" "$@" >/dev/null 2>&1) ||
        fail "the run of $script exited with an error"
}
run tour.txt 11550 "$here/data/tour.txt" --autoplay
log="$dir/tour.txt"
analytics="$data/analytics.jsonl"

screens=$(grep -o '^INFO screen: [A-Za-z]*' "$log" | cut -d' ' -f3 | tr '\n' ' ')
want="GamePlay Result Songlist GamePlay Result Songlist LeaderboardEachSong Songlist Leaderboard Challenge "
want+="PopUpChallenge GamePlay Result Songlist Challenge Songlist "
[ "$screens" = "$want" ] || fail "screens: $screens
wanted:  $want"
popups=$(grep -o '^INFO new popup: Popups/[A-Za-z]*' "$log" | cut -d/ -f2 | tr '\n' ' ')
[ "$popups" = "WatchAds Rating Setting " ] || fail "popups: $popups, wanted WatchAds Rating Setting"
if grep -q '^ERROR' "$log"; then echo "errors in the log:"; grep '^ERROR' "$log"; exit 1; fi

# Each step's events, as the game's own analytics back end wrote them.
has() {  # what pattern
    grep -q "^{\"backend\":\"engine\",\"event\":$2" "$analytics" || fail "analytics.jsonl lacks $1"
}
count() { grep -c "^{\"backend\":\"engine\",\"event\":$1" "$analytics"; }
has "the tutorial's start" '"song_start","params":{"id":9,.*"placement":"tutorial"'
has "the declined offer" '"skip_click","params":{"id":9,'
has "the tutorial's end" '"song_end","params":{"id":9,.*"placement":"tutorial"'
has "the result's ad" '"rewarded_ads_click","params":{"placement":"free_diamond_result"'
has "the video for diamonds" '"rewarded_ads_click","params":{"placement":"free_diamond_popup"'
[ "$(count '"song_buy","params":{"id":16,')" = 2 ] || fail "not two song_buy of song 16 (too few diamonds, then bought)"
[ "$(count '"rewarded_ads_show_success"')" = 2 ] || fail "not two ads watched to their end"
has "the bought song's play" '"song_play","params":{"id":16,.*"placement":"songlist"'
has "the bought song's end with a star" '"song_end","params":{"id":16,.*"star":1,'
has "the song's leaderboard" '"leaderboard_each_song","params":{"id":16}'
has "the Ranking button" '"bottom_tab_click","params":{"name":"leaderboard"}'
has "the Challenge button" '"bottom_tab_click","params":{"name":"challenge"}'
has "the challenge's play" '"song_play","params":{"id":[0-9]*,.*"placement":"challenge"'
has "the challenge's end" '"song_end","params":{"id":[0-9]*,.*"placement":"challenge"'
[ "$(grep -c '^INFO Reward diamonds' "$log")" = 2 ] || fail "not two rewards of diamonds"
score=$(sed -n 's/.*"song_end","params":{.*"score":\([0-9]*\),.*"placement":"challenge".*/\1/p' "$analytics")
grep -q "^INFO APIClient POST http://127.0.0.1:[0-9]*/addme: {\"result\":\"ok\",\"day\":\"[0-9-]*\",\"score\":$score}" "$log" ||
    fail "the challenge score $score was not posted to the embedded back end"
grep -q '"SOUND_SETTING_OPT": 0' "$data/preferences.json" || fail "the sound setting is not off in preferences.json"
[ -s "$data/USERDATA_PROFILE" ] || fail "no profile in the data folder"

# The restart reads it all back: the song bought plays at once, the star and
# the sound setting show (pixel rules below), the profile is not new.
before=$(count '"song_buy"')
run again.txt 480 "$here/data/tour_restart.txt"
again="$dir/again.txt"
[ "$(grep -o '^INFO screen: [A-Za-z]*' "$again" | cut -d' ' -f3 | tr '\n' ' ')" = "Songlist GamePlay " ] ||
    fail "the restart did not go from the song list straight to the bought song's play"
grep -q "can not be found" "$again" && fail "the restart did not find the profile"
if grep -q '^ERROR' "$again"; then echo "errors in the restart's log:"; grep '^ERROR' "$again"; exit 1; fi
[ "$(count '"song_buy"')" = "$before" ] || fail "the restart asked to buy the song again"
has "the restart's play of the bought song" '"song_play","params":{"id":16,.*"placement":"songlist"'

# Every picture: the window's size, something drawn, text, nothing off the canvas.
shots="continue rewardedad songlist watchads bought gameplay freerevive result rating leaderboardeachsong
       leaderboard challengeempty challengepopup challengeresult challenge setting songlistend
       restart_songlist restart_setting restart_gameplay"
for name in $shots; do
    f="tour_${name}_540x960.png"
    [ -s "$dir/shots/$f" ] || fail "no picture $f"
    cp "$dir/shots/$f" "$art/$f"
    python3 "$here/screenshot_check.py" "$art/$f" 540 960 || fail "$f"
done
# What the restart shows of the tour: Für Elise's Play button (no price) and
# its star, and the settings' sound box empty beside a ticked music box.
PYTHONPATH="$here" python3 - "$art" <<'PY' || exit 1
import sys
from screenshot_check import load
art = sys.argv[1]
def count(name, x0, y0, x1, y1, test):
    w, h, bpp, rows = load(f"{art}/tour_{name}_540x960.png")
    return sum(test(rows[y][x * bpp:x * bpp + 3]) for y in range(y0, y1) for x in range(x0, x1))
accent = lambda p: abs(p[0] - 0x3F) < 24 and abs(p[1] - 0x8B) < 24 and abs(p[2] - 0xF4) < 24
gold = lambda p: p[0] > 200 and 140 < p[1] < 210 and p[2] < 120
checks = [
    ("Für Elise's Play button", count("restart_songlist", 400, 712, 500, 758, accent), 1500, ">"),
    ("Für Elise's star", count("restart_songlist", 28, 744, 52, 768, gold), 40, ">"),
    ("the sound box ticked", count("restart_setting", 395, 299, 437, 341, accent), 10, "<"),
    ("the music box tick", count("restart_setting", 395, 379, 437, 421, accent), 50, ">"),
]
bad = [f"{what}: {got}" for what, got, limit, op in checks if (got <= limit if op == ">" else got >= limit)]
if bad:
    print("the restart's pictures do not show the tour: " + "; ".join(bad))
    sys.exit(1)
PY
echo ok
