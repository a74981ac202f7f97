#!/usr/bin/env bash
# A headless run of two frames saves the first scene as a PNG of the window's size.
. "$(dirname "$0")/lib.sh"
cd "$dir" || exit 1
"$exe" --headless --frames 2 --screenshot out.png --data-dir "$dir/data"
rc=$?
[ $rc -eq 0 ] || { echo "run exited $rc"; exit 1; }
[ -s out.png ] || { echo "no screenshot written"; exit 1; }
# PNG signature, then the IHDR chunk's width and height (540 x 960 by default).
sig=$(head -c 8 out.png | od -An -tx1 | tr -d ' \n')
[ "$sig" = "89504e470d0a1a0a" ] || { echo "not a PNG: $sig"; exit 1; }
size=$(head -c 24 out.png | tail -c 8 | od -An -tx1 | tr -d ' \n')
[ "$size" = "0000021c000003c0" ] || { echo "unexpected PNG size: $size"; exit 1; }
# A path that cannot be written is a failed run, not a silent success.
"$exe" --headless --frames 1 --screenshot "$dir/no/such/dir/out.png" --data-dir "$dir/data" >/dev/null 2>&1
rc=$?
[ $rc -ne 0 ] || { echo "unwritable screenshot path reported success"; exit 1; }
echo ok
