#!/usr/bin/env bash
# A player's journey with the real program: the real skyrend in a real X
# window (Xvfb, openbox), keys from xdotool, the audio written by SDL's disk
# driver. Space skips both logos, Down and Up move in the menu, Return starts
# a game, Escape (held) leaves the intro (let go in play, the game goes on), a
# second Escape ends the game, Return reads the summary through, C opens the
# sound catalogue (a shot is played there with the music stopped, then Back),
# and the menu's fifth item quits with exit code 0. The captured audio (raw
# float32 stereo at 48 kHz) must carry sound wherever a
# sound, a music or speech is due, and be silent where nothing is.
source "$(dirname "$0")/support/e2e.sh"
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
need_tools Xvfb openbox xdotool wmctrl python3 bc
[ -x "$GAME" ] || die "no skyrend at $GAME"
start_x11_session

# The audio goes to a file; speech comes from the embedded engine (no
# desktop speech daemon is asked), so it is in the file too. SDL's disk
# driver empties its file each time the device is opened, and on a busy
# machine the game reopens it with a larger buffer after underruns: the
# driver writes into a pipe whose reader appends, so the file keeps it all.
mkfifo "$WORK/audio.pipe" || die "no named pipe in $WORK"
: >"$WORK/audio.raw"
cat <>"$WORK/audio.pipe" >>"$WORK/audio.raw" &
RECORDER_PID=$!
PIDS+=("$RECORDER_PID")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/audio.pipe
export SPEECHD_ADDRESS=unix_socket:$WORK/no-speech-dispatcher

# A moment is the wall clock and how much audio the game has written by
# then. On a loaded machine the disk driver falls behind the wall clock, and
# not evenly, so a key is placed in the recording by the audio written when
# it was pressed, not by its time.
now() { echo "$(date +%s.%N) $(stat -c %s "$WORK/audio.raw" 2>/dev/null || echo 0)"; }
# A key held for 150 ms: long enough for several 16 ms snapshots.
tap() {
    timeout 5 xdotool keydown "$1"
    sleep 0.15
    timeout 5 xdotool keyup "$1"
}
# The moment key $1 was let go, recorded under the name $2.
mark() { tap "$1"; echo "$2 $(now)" >>"$WORK/marks"; }

# From a folder without game data: the program finds its data by itself.
(cd "$WORK" && exec "$GAME" >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
PIDS+=("$GAME_PID")

# The window manager's list is asked: xdotool's own search can miss a window
# while the tree changes under it. A minute at most: a loaded machine is slow.
WID=
for ((i = 0; i < 600; i++)); do
    WID=$(timeout 5 wmctrl -l 2>/dev/null | awk '{ s = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", s);
        if (s == "Skyrend") { print $1; exit } }')
    [ -n "$WID" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || die "skyrend ended at once: $(head -c 1000 "$WORK/game.err")"
    sleep 0.1
done
echo "window $(now)" >"$WORK/marks"
[ -n "$WID" ] || die "skyrend's window did not appear: $(head -c 1000 "$WORK/game.err")"
WID=$((WID))
# Keys reach the program only once its window has the keyboard focus; on a
# busy machine the window manager may take a while to give it.
for ((i = 0; i < 60; i++)); do
    [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$WID" ] && break
    timeout 5 xdotool windowactivate "$WID" 2>/dev/null
    sleep 0.5
done
[ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$WID" ] ||
    die "skyrend's window never got the focus (it has $(xdotool getwindowfocus 2>&1))"

sleep 1.5;  mark space logo1_skipped
sleep 1.5;  mark space logo2_skipped          # the menu opens: its sound, music, title
sleep 2.5;  mark Down menu_down               # "Speaker test"
sleep 1.5;  mark Up menu_up                   # "Start game"
sleep 1.5;  mark Return game_chosen           # a second later the game and its intro
sleep 3.0
# Escape held leaves the intro at once; still held when play resumes (the
# reader closes with a half-second pause), its release belongs to the intro
# and the game goes on. A second Escape ends the game.
timeout 5 xdotool keydown Escape
echo "intro_left $(now)" >>"$WORK/marks"
sleep 2.0
timeout 5 xdotool keyup Escape
sleep 1.0;  mark Escape game_ended             # the summary's first chunk
sleep 3.0;  mark Return summary_next          # its second chunk
sleep 3.0;  mark Return summary_closed        # the menu again
sleep 2.5;  mark c catalogue_key              # a second later the catalogue and its title
sleep 2.5;  mark Down catalogue_down          # "Laser shot, level 1"
sleep 1.0;  mark Return catalogue_played      # the shot alone; 2.5 s later its description
sleep 4.5
# Down to the last item, Back, in one xdotool run: each key held 100 ms, as
# long as several snapshots. The last item holds against more Downs, so a
# few more than the 31 needed keep a snapshot lost on a busy machine from
# leaving the selection short of it.
downs=()
for n in $(seq 40); do downs+=(keydown Down sleep 0.1 keyup Down sleep 0.1); done
timeout 30 xdotool "${downs[@]}"
sleep 0.5
mark Return catalogue_back                    # a second later the main menu
sleep 2.5
# The fifth item is the last, so a sixth Down is harmless and a lost one is not.
for n in 1 2 3 4 5 6; do mark Down "quit_down$n"; sleep 0.5; done
mark Return quit_chosen

if ! wait_for 15 gone "$GAME_PID"; then
    fail "skyrend still runs 15 s after the quit item was chosen"
else
    wait "$GAME_PID"
    rc=$?
    [ "$rc" -eq 0 ] || fail "skyrend exited $rc, not 0: $(head -c 1000 "$WORK/game.err")"
fi
# What is still in the pipe reaches the file before the recorder ends.
size=-1
while [ "$size" != "$(stat -c %s "$WORK/audio.raw")" ]; do
    size=$(stat -c %s "$WORK/audio.raw")
    sleep 0.3
done
kill "$RECORDER_PID" 2>/dev/null
echo "exit $(now)" >>"$WORK/marks"

[ -s "$WORK/audio.raw" ] || die "no audio was written"

# Sound where it is due and silence where none is: RMS over windows placed by
# the keys. A moment's place in the file is the audio written by then; a
# time between two moments is placed in proportion between their places.
python3 - "$WORK/audio.raw" "$WORK/marks" >"$WORK/audio.report" <<'PY'
import array, math, sys

raw = array.array('f')
with open(sys.argv[1], 'rb') as f:
    raw.frombytes(f.read())
rate = 48000
frames = len(raw) // 2
marks = {}
moments = []
for line in open(sys.argv[2]):
    name, t, size = line.split()
    marks[name] = float(t)
    moments.append((float(t), int(size) / 8 / rate))
moments.sort()

def rms(a, b):
    i, j = max(0, int(a * rate)), min(frames, int(b * rate))
    if j <= i:
        return None
    s = sum(raw[2 * k] ** 2 + raw[2 * k + 1] ** 2 for k in range(i, j))
    return math.sqrt(s / (2 * (j - i)))

def first_sound():
    for k in range(frames):
        if abs(raw[2 * k]) > 1e-3 or abs(raw[2 * k + 1]) > 1e-3:
            return k / rate
    return None

onset = first_sound()
if onset is None:
    print("FAIL the whole recording is silent")
    sys.exit(0)
length = frames / rate
def place(t):
    for (t0, p0), (t1, p1) in zip(moments, moments[1:]):
        if t <= t1 or (t1, p1) == moments[-1]:
            return p0 + (t - t0) * (p1 - p0) / (t1 - t0) if t1 > t0 else p1
    return moments[-1][1]
def at(name, offset=0.0):
    return place(marks[name] + offset)
# The disk driver's pace against the wall clock, over the whole run.
scale = (moments[-1][1] - moments[0][1]) / (moments[-1][0] - moments[0][0])

SOUND, SILENCE = 3e-3, 5e-4
checks = [
    ("logo 1", at("window", 0.3), at("logo1_skipped", -0.4), "sound"),
    ("logo 2", at("logo1_skipped", 0.3), at("logo2_skipped", -0.4), "sound"),
    ("menu: music and title", at("logo2_skipped", 0.4), at("menu_down", -0.4), "sound"),
    ("menu: items", at("menu_down", 0.2), at("game_chosen", -0.4), "sound"),
    ("intro over its music", at("game_chosen", 1.5), at("intro_left", -0.3), "sound"),
    ("play: music and ambience", at("intro_left", 1.0), at("game_ended", -0.3), "sound"),
    ("summary", at("game_ended", 0.4), at("summary_closed", -0.4), "sound"),
    ("menu again", at("summary_closed", 1.0), at("catalogue_key", -0.3), "sound"),
    ("catalogue: music and title", at("catalogue_key", 1.5), at("catalogue_down", -0.3), "sound"),
    ("catalogue: description, music", at("catalogue_played", 2.8), at("catalogue_back", -0.3), "sound"),
    ("main menu after the catalogue", at("catalogue_back", 1.5), at("quit_chosen", -0.3), "sound"),
    # The choice's sound (0.6 s) is over and the music is freed; the menu
    # waits its second in silence before the program shuts down.
    ("after the choice", length - 0.25, length - 0.02, "silence"),
]
for name, a, b, want in checks:
    r = rms(a, b)
    if r is None:
        print("FAIL %s: no audio between %.2f and %.2f s (recording %.2f s)" % (name, a, b, length))
        continue
    ok = r > SOUND if want == "sound" else r < SILENCE
    print("%s %s: RMS %.5f over %.2f..%.2f s, %s wanted" % ("ok" if ok else "FAIL", name, r, a, b, want))
# In the catalogue the shot lasts a third of a second and its description
# comes 2.5 s after Return, with the menu's music and speech stopped: a
# silence of more than a second, looked for near Return (the file's clock
# drifts from the wall clock on a busy machine).
def longest_silence(a, b, step=0.1):
    best = run = 0.0
    t = a
    while t + step <= b:
        r = rms(t, t + step)
        run = run + step if r is not None and r < SILENCE else 0.0
        best = max(best, run)
        t += step
    return best
quiet = longest_silence(at("catalogue_played", -0.5), at("catalogue_played", 3.5))
print("%s catalogue: %.1f s of silence after the shot, more than 1.0 wanted" % ("ok" if quiet > 1.0 else "FAIL", quiet))
print("recording %.2f s, first sound at %.2f s, pace %.4f" % (length, onset, scale))
PY
cat "$WORK/audio.report"
grep -q '^FAIL' "$WORK/audio.report" && fail "the audio checks failed"
grep -q . "$WORK/game.err" && echo "--- skyrend's stderr:" && cat "$WORK/game.err"

finish "the journey with the real program checks out"
