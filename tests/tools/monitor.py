#!/usr/bin/env python3
"""Reads back a sound server's monitor recorded by parec (raw s16le stereo at
48 kHz) whose first byte came at wall-clock time START (the control client
keeps the null sink rendering steadily, so a byte's offset is its time).

loud RAW START FROM TO   prints the seconds from FROM to the first 10 ms block
                         above -40 dBFS before TO, and the loud milliseconds
                         in between; exits 1 when there is none.
"""
import array, sys

RATE, CH, BLOCK = 48000, 2, 480  # 10 ms blocks
LOUD = 0.01


def loud(raw, start, begin, end):
    data = open(raw, "rb").read()
    step = BLOCK * CH * 2
    first, total = None, 0
    for i in range(len(data) // step):
        t = start + i * BLOCK / RATE
        if not begin <= t < end:
            continue
        a = array.array("h", data[i * step:(i + 1) * step])
        if max(abs(min(a)), abs(max(a))) / 32768.0 > LOUD:
            first = t if first is None else first
            total += 10
    if first is None:
        return 1
    print("%.3f %d" % (first - begin, total))
    return 0


if __name__ == "__main__":
    sys.exit(loud(sys.argv[2], *map(float, sys.argv[3:6])))
