#!/usr/bin/env bash
# A headless run leaves the player profile in its data folder, and a second
# run with the same folder loads it instead of starting afresh.
. "$(dirname "$0")/lib.sh"
run() { run_game 400 "$1"; }
run log1.txt || { echo "first run failed"; exit 1; }
[ -s "$dir/data/USERDATA_PROFILE" ] || { echo "no profile after the first run"; exit 1; }
grep -q "USERDATA_PROFILE can not be found" "$dir/log1.txt" || { echo "first run did not start from nothing"; exit 1; }
# The profile belongs to this device.
id=$(cat "$dir/data/device_id")
grep -qa "$id" "$dir/data/USERDATA_PROFILE" || { echo "profile does not hold the device id"; exit 1; }

run log2.txt || { echo "second run failed"; exit 1; }
if grep -q "USERDATA_PROFILE can not be" "$dir/log2.txt"; then echo "second run did not load the profile"; exit 1; fi
[ ! -e "$dir/data/USERDATA_PROFILE.bad" ] || { echo "the saved profile was unreadable"; exit 1; }
[ -s "$dir/data/USERDATA_PROFILE" ] || { echo "no profile after the second run"; exit 1; }
# Analytics lines, if any, are JSON objects marked by back end.
if [ -e "$dir/data/analytics.jsonl" ]; then
    if grep -qv '^{"backend":"\(cloud\|engine\)","event":' "$dir/data/analytics.jsonl"; then
        echo "an analytics line is not a marked event"; exit 1
    fi
fi
echo ok
