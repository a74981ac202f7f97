#!/usr/bin/env bash
# Under a French system locale the program picks French and its song list
# shows the French words (the log names the language, the picture the list).
. "$(dirname "$0")/lib.sh"
run() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" "$exe" --headless --offline --fixed-step 0.0166667 \
        --frames "$2" --data-dir "$dir/data" --log "$dir/$3" --screenshot "$dir/$4"
}
run C.UTF-8 120 log1.txt shot1.png || { echo "first run failed"; exit 1; }
grep -q "Init Localization: English" "$dir/log1.txt" || { echo "C did not give English"; exit 1; }
run fr_FR.UTF-8 240 log2.txt shot2.png || { echo "second run failed"; exit 1; }
grep -q "Init Localization: French" "$dir/log2.txt" || { echo "fr_FR did not give French"; cat "$dir/log2.txt"; exit 1; }
grep -q "screen: Songlist" "$dir/log2.txt" || { echo "the second start did not open the song list"; exit 1; }
if grep -q "is not available; skipped" "$dir/log2.txt"; then echo "a start-up service is missing"; exit 1; fi
# The words on the play buttons differ between the two languages' pictures.
run C.UTF-8 240 log3.txt shot3.png || { echo "third run failed"; exit 1; }
PYTHONPATH="$(dirname "$0")" python3 - "$dir/shot2.png" "$dir/shot3.png" <<'PY' || exit 1
import sys
from screenshot_check import load as load_png
def load(path):
    w, h, bpp, rows = load_png(path)
    return rows, bpp
fr, bpp = load(sys.argv[1])
en, _ = load(sys.argv[2])
# The header caption and the play buttons: the parts of the list that are words of the table.
def differ(x0, y0, x1, y1):
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = x * bpp
            n += any(abs(fr[y][p + k] - en[y][p + k]) > 40 for k in range(3))
    return n
caption, buttons = differ(250, 255, 510, 290), differ(396, 440, 506, 960)
if caption < 300 or buttons < 300:
    print(f"the French list looks like the English one: caption {caption}, buttons {buttons}")
    sys.exit(1)
PY
echo ok
