#!/usr/bin/env python3
"""A sound server's monitor, recorded and read back with wall-clock times.

record SOURCE OUT   runs parec on SOURCE and writes one line per 10 ms block:
                    "<epoch seconds> <peak 0..1>"; ends on SIGTERM.
loud OUT FROM TO    prints the seconds from FROM to the first block above
                    -40 dBFS before TO, and the loud milliseconds in between;
                    exits 1 when there is none.
"""
import array, os, signal, subprocess, sys, time

RATE, CH, BLOCK = 48000, 2, 480  # 10 ms blocks
LOUD = 0.01


def record(source, out):
    f = open(out, "w", buffering=1)  # its existence says the recording runs
    p = subprocess.Popen(["parec", "-d", source, "--raw", "--format=s16le", "--rate=%d" % RATE,
                          "--channels=%d" % CH, "--latency-msec=10"], stdout=subprocess.PIPE)
    signal.signal(signal.SIGTERM, lambda *a: (p.terminate(), sys.exit(0)))
    step = BLOCK * CH * 2
    pending = b""
    with f:
        while True:
            data = os.read(p.stdout.fileno(), 65536)
            if not data:
                return
            now = time.time()
            pending += data
            blocks = len(pending) // step
            for i in range(blocks):
                a = array.array("h", pending[i * step:(i + 1) * step])
                peak = max(abs(min(a)), abs(max(a))) / 32768.0
                # The block ended (blocks - 1 - i) blocks before the read returned.
                f.write("%.4f %.4f\n" % (now - (blocks - i) * BLOCK / RATE, peak))
            pending = pending[blocks * step:]


def loud(out, start, end):
    first, total = None, 0
    for line in open(out):
        t, peak = map(float, line.split())
        if start <= t < end and peak > LOUD:
            first = t if first is None else first
            total += 10
    if first is None:
        return 1
    print("%.3f %d" % (first - start, total))
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    else:
        sys.exit(loud(sys.argv[2], float(sys.argv[3]), float(sys.argv[4])))
