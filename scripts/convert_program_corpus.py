#!/usr/bin/env python3
"""Converts program-fuzzer inputs from the earlier layout to the present one.

Earlier: the data file, a byte 26, then any number of keys, with the key bytes
a..j F1..F10, U D L R the arrows, E and line feed Enter, B and 8 Backspace,
q and 27 Esc, 0 an unassigned key, every other byte itself.
Now (fuzz/program_harness.h): at most 48 keys, a byte 26, then the data file;
the key bytes a..r name the key table's rows (a..j F1..F10, k Up, l Down,
m Left, n Right, o Enter, p Backspace, q Esc, r H), 0 the unassigned key,
every other byte itself.

Each key keeps its meaning. An input with more keys than the limit has its
longest runs of one key shortened, one press at a time, until it fits: a run
that long is a key pressed until it stops having an effect.

Usage: convert_program_corpus.py FILE...   (each file is rewritten in place)
"""
import sys

KEY_LIMIT = 48
SEPARATOR = 26
OLD_NAMED = {ord('U'): 'k', ord('D'): 'l', ord('L'): 'm', ord('R'): 'n',
             ord('E'): 'o', ord('\n'): 'o', ord('B'): 'p', 8: 'p', ord('q'): 'q', 27: 'q'}
NEW_NAMED = 'abcdefghijklmnopqr'
NO_COMMAND = ord('x')  # an ordinary key that no command takes


def convert_key(byte):
    if ord('a') <= byte <= ord('j') or byte == 0:
        return byte
    if byte in OLD_NAMED:
        return ord(OLD_NAMED[byte])
    if chr(byte) in NEW_NAMED or byte == SEPARATOR:
        return NO_COMMAND  # it was an ordinary key with no command; now it would name one
    return byte


def shorten(keys):
    runs = []
    for byte in keys:
        if runs and runs[-1][0] == byte:
            runs[-1][1] += 1
        else:
            runs.append([byte, 1])
    while sum(count for _, count in runs) > KEY_LIMIT:
        max(runs, key=lambda run: run[1])[1] -= 1
    return bytes(b for byte, count in runs for b in [byte] * count)


def convert(old):
    cut = old.find(bytes([SEPARATOR]))
    if cut < 0:
        return old  # a data file without keys reads the same in both layouts
    data, keys = old[:cut], old[cut + 1:]
    keys = shorten(bytes(convert_key(b) for b in keys))
    return keys + bytes([SEPARATOR]) + data


for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        old = f.read()
    new = convert(old)
    with open(path, 'wb') as f:
        f.write(new)
    print(f'{path}: {len(old)} -> {len(new)} bytes')
