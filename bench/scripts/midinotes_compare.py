#!/usr/bin/env python3
"""Checks that two midinotes builds print the same JSON for a set of files.

    midinotes_compare.py REFERENCE_MIDINOTES NEW_MIDINOTES FILE_OR_DIR...

Each file is run as `midinotes FILE`, `FILE --groups 48 --midi-sound` and
`FILE --groups 48 --backing`. The outputs must parse to equal JSON documents
(or both fail with the same exit code); byte-for-byte equality is counted too.
Exit code 1 when any output differs.
"""
import json
import os
import subprocess
import sys


def files(args):
    for a in args:
        if os.path.isdir(a):
            for n in sorted(os.listdir(a)):
                yield os.path.join(a, n)
        else:
            yield a


def run(exe, argv):
    p = subprocess.run([exe] + argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout


def docs(text):
    return [json.loads(line) for line in text.decode("utf-8").splitlines() if line]


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    ref, new = sys.argv[1], sys.argv[2]
    runs = same_bytes = failed = 0
    for path in files(sys.argv[3:]):
        for extra in ([], ["--groups", "48", "--midi-sound"], ["--groups", "48", "--backing"]):
            argv = [path] + extra
            rc_a, out_a = run(ref, argv)
            rc_b, out_b = run(new, argv)
            runs += 1
            if rc_a != rc_b:
                print(f"DIFFERENT exit code {rc_a} / {rc_b}: {' '.join(argv)}")
                failed += 1
                continue
            if out_a == out_b:
                same_bytes += 1
                continue
            if rc_a == 0 and docs(out_a) == docs(out_b):
                continue
            print(f"DIFFERENT output: {' '.join(argv)}")
            failed += 1
    print(f"{runs} runs: {runs - failed} equal JSON, {same_bytes} byte for byte, {failed} different")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
