#!/usr/bin/env bash
# An offline start on a fresh data folder reaches the menu and starts the services.
. "$(dirname "$0")/lib.sh"
run_game 400 log.txt || { echo "run failed"; exit 1; }
menu=$(grep -n -- '-----> Finished load Menu: ' "$dir/log.txt" | head -1 | cut -d: -f1)
[ -n "$menu" ] || { echo "menu never finished loading"; cat "$dir/log.txt"; exit 1; }
# The hub is the first service: its catalogue load names the address.
hub=$(grep -n -- '-----> Songlist: ' "$dir/log.txt" | head -1 | cut -d: -f1)
[ -n "$hub" ] && [ "$hub" -gt "$menu" ] || { echo "services did not start after the menu"; cat "$dir/log.txt"; exit 1; }
# The language service runs after the hub: the table follows the system language.
grep -q "LocationService is not available" "$dir/log.txt" && { echo "the language service did not start"; exit 1; }
lang=$(grep -n -- 'Init Localization: ' "$dir/log.txt" | head -1 | cut -d: -f1)
[ -n "$lang" ] && [ "$lang" -gt "$hub" ] || { echo "the language service did not start after the hub"; cat "$dir/log.txt"; exit 1; }
echo ok
