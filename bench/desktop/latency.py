#!/usr/bin/env python3
"""The desktop bench's clock work: keys pressed and stamped with the
recorder's clock (CLOCK_MONOTONIC, which Python's time.monotonic reads),
and the recordings of monitor_clock read back against those stamps.

  stamp-exec OUT PROGRAM ARGS...  writes the monotonic time to OUT, then
                                  becomes PROGRAM (so the stamp is its start)
  now                             prints the monotonic time
  keys OUT                        reads "KEY SECONDS" lines on stdin: presses
                                  KEY (XTest), writes "TIME KEY" to OUT with
                                  TIME taken once the X server has handled the
                                  release (the game acts on releases), then
                                  waits
  onset REC STAMPS [LIMIT]        for each stamp, ms to the first loud sample
                                  after it (within LIMIT s, default 1)
  silence REC STAMPS              for each stamp, ms to the last loud sample
                                  after it that is followed by at least 0.3 s
                                  of silence (sound stopped by the key)
  clicks REC STAMPS               the method's own error: ms from each click's
                                  announced start to its recorded onset
  gaps REC FROM TO                dropouts between two times: runs of exact
                                  zeros (1 ms to 1 s) cut in abruptly after
                                  sound (a stream that ran dry is filled with
                                  zeros; a sound that ends fades first)
  lone REC CONTROL FROM TO        the gaps of REC with no gap of CONTROL within
                                  50 ms: the client's own, not the server's
  table RESULTS                   the figures ("SERVER|MEASURE|VALUE" lines)
                                  as a table, one column per server
REC is the prefix of monitor_clock's RAW (REC.raw) and INDEX (REC.idx).
Each analysis prints one value a line (nan: nothing found), then a
"# median ... spread ..." line on stderr.
"""
import array
import bisect
import ctypes
import math
import os
import statistics
import sys
import time

RATE = 48000
LOUD = 0.01 * 32768  # -40 dBFS
QUIET_AFTER = 0.3
EARLY = 0.02
CUT = 64                    # a sample this far from zero does not fade out
MIN_GAP, MAX_GAP = 48, RATE  # 1 ms .. 1 s of zeros
LONE = 0.05                 # s: a gap this near a control's gap is the server's


class Recording:
    """Samples and their clock. Each chunk's stamp, less its frame count at
    the rate, gives the recording's origin. The origin is not one number for
    a whole recording: a server that changes its sink's latency (a new
    stream connects) may drop or hold back part of the monitor's data, and
    the origin jumps. So a sample is timed by the chunks around it: the
    median origin of the NEAR chunks on either side (a late chunk is late,
    never early, once its latency is removed; the median keeps the few late
    ones out, and a jump spoils at most NEAR chunks' worth of time)."""

    NEAR = 10  # chunks of 2.5 ms

    def __init__(self, prefix):
        self.samples = array.array("h", open(prefix + ".raw", "rb").read())
        self.frames, self.stamps, self.origins = [], [], []
        for line in open(prefix + ".idx"):
            frames, t = line.split()
            self.frames.append(int(frames))
            self.stamps.append(float(t))
            self.origins.append(float(t) - int(frames) / RATE)
        if not self.stamps:
            sys.exit("skyrend: %s has no stamps" % (prefix + ".idx"))
        steady = self.origins[len(self.origins) // 2:]
        q = statistics.quantiles(steady, n=20) if len(steady) > 20 else [0, 0]
        self.jitter_ms = (q[-1] - q[0]) * 1000

    def time(self, i):
        k = bisect.bisect_left(self.frames, i)
        near = self.origins[max(0, k - self.NEAR):k + self.NEAR] or self.origins[-1:]
        return statistics.median(near) + i / RATE

    def index(self, t):
        """About the sample at time t (the origin of the chunks stamped near
        t): where a search starts, never what is reported."""
        k = min(bisect.bisect_left(self.stamps, t), len(self.stamps) - 1)
        near = self.origins[max(0, k - self.NEAR):k + self.NEAR]
        return max(0, min(len(self.samples), int(round((t - statistics.median(near)) * RATE))))

    def first_loud(self, t, limit):
        slack = int(0.3 * RATE)
        for i in range(max(0, self.index(t) - slack), min(len(self.samples), self.index(t + limit) + slack)):
            if abs(self.samples[i]) > LOUD:
                when = self.time(i)
                if when > t + limit:
                    return None
                if when >= t:
                    return when
        return None

    def stopped(self, t, limit=2.0):
        """The last loud sample before a quiet stretch of QUIET_AFTER."""
        start = self.index(t)
        last, quiet_need = None, int(QUIET_AFTER * RATE)
        for i in range(start, self.index(t + limit)):
            if abs(self.samples[i]) > LOUD:
                last = i
            elif last is not None and i - last >= quiet_need:
                return self.time(last)
            elif last is None and i - start >= quiet_need:
                return t  # already silent at the key
        return None


def gap_times(rec, begin, end, say=True):
    """The dropouts between two times, as seconds after `begin`."""
    first, last = rec.index(begin), rec.index(end)
    x = rec.samples
    found, i = [], first + 1
    while i < last:
        if x[i] != 0 or abs(x[i - 1]) < CUT:
            i += 1
            continue
        j = i
        while j < last and x[j] == 0:
            j += 1
        if MIN_GAP <= j - i <= MAX_GAP and j < last:
            found.append((i - first) / RATE)
            if say:
                print("# gap %.3f s after the start, %.1f ms" % (found[-1], 1000 * (j - i) / RATE),
                      file=sys.stderr)
        i = j + 1
    return found


def gaps(rec, begin, end):
    return len(gap_times(rec, begin, end))


def lone_gaps(rec, control, begin, end):
    """The dropouts of `rec` with none of the control's within LONE s: the
    client's own, not the server's stalls that every client shares."""
    theirs = gap_times(control, begin, end, say=False)
    return sum(1 for t in gap_times(rec, begin, end, say=False)
               if not any(abs(t - c) <= LONE for c in theirs))


def table(path):
    servers, rows, cells = [], [], {}
    for line in open(path):
        server, what, value = line.rstrip("\n").split("|", 2)
        if server not in servers:
            servers.append(server)
        if what not in rows:
            rows.append(what)
        cells[(server, what)] = value
    width = max(len(r) for r in rows)
    print("%-*s  %s" % (width, "", "  ".join("%-16s" % s for s in servers)))
    for r in rows:
        print("%-*s  %s" % (width, r, "  ".join("%-16s" % cells.get((s, r), "-") for s in servers)))


class XTest:
    """Keys through the XTest extension, in this process: the stamp is taken
    once the X server has handled the release (XSync), not after a helper
    program has also shut down."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("skyrend: no X display for the keys")

    def press(self, key):
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(key.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x.XSync(self.display, 0)
        time.sleep(0.03)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XSync(self.display, 0)
        return time.monotonic()


def press_keys(path):
    xtest = XTest()
    with open(path, "a") as out:
        for line in sys.stdin:
            if not line.strip():
                continue
            key, wait = line.split()
            out.write("%.6f %s\n" % (xtest.press(key), key))
            out.flush()
            time.sleep(float(wait))


def stamps(path):
    return [float(line.split()[0]) for line in open(path) if line.strip()]


def report(values, what):
    found = [v for v in values if not math.isnan(v)]
    for v in values:
        print("%.1f" % v)
    if found:
        q = statistics.quantiles(found, n=4) if len(found) > 1 else [found[0]] * 3
        print("# %s: median %.1f ms, quartiles %.1f..%.1f, %d of %d found" %
              (what, statistics.median(found), q[0], q[2], len(found), len(values)), file=sys.stderr)
    else:
        print("# %s: nothing found" % what, file=sys.stderr)


def ms(a, b):
    return float("nan") if a is None else (a - b) * 1000


def main(argv):
    cmd = argv[1] if len(argv) > 1 else ""
    if cmd == "stamp-exec":
        with open(argv[2], "w") as out:
            out.write("%.6f\n" % time.monotonic())
        os.execvp(argv[3], argv[3:])
    if cmd == "keys":
        press_keys(argv[2])
        return 0
    if cmd == "now":
        print("%.6f" % time.monotonic())
        return 0
    if cmd == "table":
        table(argv[2])
        return 0
    if cmd == "gaps":
        print(gaps(Recording(argv[2]), float(argv[3]), float(argv[4])))
        return 0
    if cmd == "lone":
        print(lone_gaps(Recording(argv[2]), Recording(argv[3]), float(argv[4]), float(argv[5])))
        return 0
    if cmd in ("onset", "silence", "clicks"):
        rec, times = Recording(argv[2]), stamps(argv[3])
        print("# recording's origin spread (5..95%%, its second half): %.2f ms" % rec.jitter_ms, file=sys.stderr)
        limit = float(argv[4]) if len(argv) > 4 else 1.0
        if cmd == "silence":
            report([ms(rec.stopped(t), t) for t in times], "key to silence")
        elif cmd == "clicks":
            # From before the announced start: a click heard early shows as early.
            report([ms(rec.first_loud(t - 0.1, limit), t) for t in times], "announced to recorded click")
        else:
            # From a little before the key: sound placed before its cause
            # would show as a negative time rather than as 0.
            report([ms(rec.first_loud(t - EARLY, limit), t) for t in times], "to onset")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
