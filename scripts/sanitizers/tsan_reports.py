#!/usr/bin/env python3
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

"""Judges the ThreadSanitizer reports of a test run (the files TSan wrote
under the directory given). A race whose two accesses are both made by
Cyclone DDS's own code (libddsc is not instrumented: TSan sees only the
interceptors it calls, and none of its atomics) is counted, not shown, even
when one of them runs inside a call of ours into Cyclone. Every other report
(an access made by our code, or any other kind of report) is printed in full,
and the status is 1."""
import os
import re
import sys

RUNTIME = re.compile(r'\(libtsan\.so[^+]*\+0x[0-9a-f]+\)')
CYCLONE = re.compile(r'\(libddsc\.so[^+]*\+0x[0-9a-f]+\)')
FRAME = re.compile(r'^\s+#\d+ ')
# The two accesses of a race; the allocation and thread-creation stacks that
# follow them say where the memory and threads came from, not who raced.
ACCESS = re.compile(r'^  (Previous )?(atomic )?(read|write)', re.IGNORECASE)


def reports(text):
    current = []
    for line in text.splitlines():
        if line.startswith('WARNING: ThreadSanitizer:'):
            current = [line]
        elif current:
            current.append(line)
            if line.startswith('SUMMARY: ThreadSanitizer'):
                yield current
                current = []


def accessors(report):
    """The first frame outside the TSan runtime of each access stack."""
    found = None
    for line in report:
        if ACCESS.match(line):
            found = False
        elif not line.strip():
            found = None
        elif found is False and FRAME.match(line) and not RUNTIME.search(line):
            found = True
            yield line


def is_foreign(report):
    if 'data race' not in report[0]:
        return False
    frames = list(accessors(report))
    return len(frames) >= 2 and all(CYCLONE.search(line) for line in frames)


def main():
    directory = sys.argv[1]
    foreign = 0
    ours = []
    for name in sorted(os.listdir(directory)) if os.path.isdir(directory) else []:
        with open(os.path.join(directory, name), errors='replace') as f:
            for report in reports(f.read()):
                if is_foreign(report):
                    foreign += 1
                else:
                    ours.append(report)
    for report in ours:
        print('\n'.join(report) + '\n')
    print('ThreadSanitizer: %d report(s) with a frame of ours, %d inside Cyclone DDS only'
          % (len(ours), foreign))
    return 1 if ours else 0


if __name__ == '__main__':
    sys.exit(main())
