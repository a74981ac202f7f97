#!/usr/bin/env bash
# Reminders on the desktop: a start schedules three in the data folder; a start
# "from" one of them (--notification ID) reports it once; push says it is absent.
. "$(dirname "$0")/lib.sh"

run_game 200 first.txt || { echo "first run failed"; exit 1; }
n=$(grep -c 'CreateNotification -> Title: ' "$dir/first.txt")
[ "$n" -eq 3 ] || { echo "expected 3 reminders, got $n"; cat "$dir/first.txt"; exit 1; }
[ "$(grep -o '"id": [0-9][0-9]*' "$dir/data/notifications.json" | wc -l)" -eq 3 ] || {
    echo "schedule file does not hold 3 reminders"; cat "$dir/data/notifications.json"; exit 1; }
grep -q 'no push service exists on this desktop; push messages are not received' "$dir/first.txt" || {
    echo "push messaging did not say it is absent"; exit 1; }
grep -q '"event":"noti_click"' "$dir/data/analytics.jsonl" && { echo "noti_click without a notification"; exit 1; }

# Opened from the second reminder: its texts are found, and it counts once.
run_game 200 second.txt --notification 2 || { echo "second run failed"; exit 1; }
grep -q 'OnNotificationReceived -> Title: ' "$dir/second.txt" || { echo "opening not reported"; cat "$dir/second.txt"; exit 1; }
clicks=$(grep '"backend":"cloud"' "$dir/data/analytics.jsonl" | grep -c '"event":"noti_click"')
[ "$clicks" -eq 1 ] || { echo "noti_click logged $clicks times"; exit 1; }
# The launch rescheduled: still three, with new identifiers.
[ "$(grep -o '"id": [0-9][0-9]*' "$dir/data/notifications.json" | wc -l)" -eq 3 ] && grep -q '"id": 6' "$dir/data/notifications.json" || {
    echo "not rescheduled"; exit 1; }

"$exe" --headless --frames 1 --notification x --data-dir "$dir/data" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "a bad --notification was accepted"; exit 1; }
echo ok
