#!/usr/bin/env bash
# A fixed-step headless run exits 0 and writes its log; a bad flag exits 2.
. "$(dirname "$0")/lib.sh"
"$exe" --headless --fixed-step 0.0166667 --frames 120 --data-dir "$dir/data" --log "$dir/log.txt"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
[ -s "$dir/log.txt" ] || { echo "no log written"; exit 1; }
grep -qE '^(INFO|WARN|ERROR) ' "$dir/log.txt" || { echo "log lines lack a level"; exit 1; }
"$exe" --no-such-flag >/dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || { echo "bad flag exited $rc, not 2"; exit 1; }
"$exe" --frames abc >/dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || { echo "bad value exited $rc, not 2"; exit 1; }
echo ok
