#!/usr/bin/env bash
# A healthy start logs no ERROR line, online or offline: with no catalogue or
# table address the built-in copies serve without a request; configured
# addresses that fail are warnings naming their reason. Without a display a
# start without --headless says so, tells how to run headless and exits 1.
. "$(dirname "$0")/lib.sh"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
run() {  # name, extra flags...
    local name=$1
    shift
    mkdir -p "$dir/$name"
    "$exe" --headless --frames 400 --data-dir "$dir/$name/data" --log "$dir/$name/log.txt" \
        "$@" >/dev/null 2>&1 || { echo "$name: run failed"; cat "$dir/$name/log.txt"; exit 1; }
}
# The configuration wait counts frame time: on a fixed step, 300 frames that a
# loaded machine may run faster than a local server answers. The runs that fetch
# from a server follow the real clock (frames paced at 60 a second), so the
# server has its five real seconds.
run_fixed() {  # name, extra flags...
    run "$@" --fixed-step 0.0166667
}
no_errors() {
    if grep -q '^ERROR' "$dir/$1/log.txt"; then echo "$1: errors in the log:"; grep '^ERROR' "$dir/$1/log.txt"; exit 1; fi
}
for mode in online offline; do
    flags=()
    [ $mode = offline ] && flags=(--offline)
    mkdir -p "$dir/$mode"
    run_fixed $mode "${flags[@]}"
    no_errors $mode
    grep -q -- '-----> Songlist: no address set, the built-in songdata_global.txt' "$dir/$mode/log.txt" ||
        { echo "$mode: the built-in catalogue was not used"; exit 1; }
    grep -q 'Localization: no address set, the built-in table is used' "$dir/$mode/log.txt" ||
        { echo "$mode: the built-in table was not used"; exit 1; }
    grep -q 'OK downLoad' "$dir/$mode/log.txt" && { echo "$mode: a catalogue request was made"; exit 1; }
    grep -q 'screen: ' "$dir/$mode/log.txt" || { echo "$mode: no screen opened"; exit 1; }
done

# A configuration whose addresses lead nowhere (a closed port), served by a local server.
mkdir -p "$dir/www" "$dir/bad"
cat >"$dir/www/config.json" <<'JSON'
{"songUrl": "http://127.0.0.1:1/lists/songs_v9.txt", "localizeUrl": "http://127.0.0.1:1/lists/table_v9.txt"}
JSON
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$dir/www" >"$dir/server.txt" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$dir/server.txt" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "the config server did not start"; exit 1; }
VELKARI_REMOTE_CONFIG_URL="http://127.0.0.1:$port/config.json" run bad
no_errors bad
log="$dir/bad/log.txt"
grep -q '^WARN Song list not downloaded from http://127.0.0.1:1/lists/songs_v9.txt: ..*' "$log" ||
    { echo "no warning with a reason for the song list"; cat "$log"; exit 1; }
grep -q '^WARN Localization table not loaded, the built-in one stays: Download file error: ..* http://127.0.0.1:1/lists/table_v9.txt' "$log" ||
    { echo "no warning with a reason for the table"; cat "$log"; exit 1; }
# The catalogue still holds the built-in songs: the song list or the tutorial opened.
grep -q 'screen: ' "$log" || { echo "no screen opened after the failures"; exit 1; }
# A configuration address that fails is a warning too.
VELKARI_REMOTE_CONFIG_URL="http://127.0.0.1:1/config.json" run badconfig
no_errors badconfig
grep -q '^WARN .*127.0.0.1:1/config.json' "$dir/badconfig/log.txt" ||
    { echo "no warning for the configuration address"; cat "$dir/badconfig/log.txt"; exit 1; }

# No display: the drivers that show nothing, as a machine without one falls back to.
for driver in offscreen dummy; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver "$exe" --offline --frames 30 \
        --data-dir "$dir/nodisplay/data" 2>&1 >/dev/null)
    rc=$?
    [ $rc -eq 1 ] || { echo "$driver: a start without a display exited $rc, not 1"; exit 1; }
    echo "$out" | grep -q "No window could be opened: no display was found" ||
        { echo "$driver: no plain message: $out"; exit 1; }
    echo "$out" | grep -q -- "--headless" || { echo "$driver: the message does not say how to run headless"; exit 1; }
    echo "$out" | grep -q "screen: " && { echo "$driver: it played anyway"; exit 1; }
done
echo ok
