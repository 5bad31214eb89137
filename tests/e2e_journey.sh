#!/usr/bin/env bash
# A player's journey with the real program: the real skyrend in a real X
# window (Xvfb, openbox), keys from xdotool, the audio written by SDL's disk
# driver. Space skips both logos, Down and Up move in the menu, Return starts
# a game, Escape (held) leaves the intro and, let go in play, ends the game,
# Return reads the summary through, and the menu's fifth item quits with
# exit code 0. The
# captured audio (raw float32 stereo at 48 kHz) must carry sound wherever a
# sound, a music or speech is due, and be silent where nothing is.
source "$(dirname "$0")/support/e2e.sh"
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
need_tools Xvfb openbox xdotool wmctrl python3 bc
[ -x "$GAME" ] || die "no skyrend at $GAME"
start_x11_session

# The audio goes to a file; speech comes from the embedded engine (no
# desktop speech daemon is asked), so it is in the file too.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/audio.raw
export SPEECHD_ADDRESS=unix_socket:$WORK/no-speech-dispatcher

now() { date +%s.%N; }
# A key held for 150 ms: long enough for several 16 ms snapshots.
tap() {
    timeout 5 xdotool keydown "$1"
    sleep 0.15
    timeout 5 xdotool keyup "$1"
    echo "$(now)"
}
# The time after key $1 was let go, recorded under the name $2.
mark() { echo "$2 $(tap "$1")" >>"$WORK/marks"; }

# From a folder without game data: the program finds its data by itself.
(cd "$WORK" && exec "$GAME" >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
PIDS+=("$GAME_PID")

# The window manager's list is asked: xdotool's own search can miss a window
# while the tree changes under it.
WID=
for ((i = 0; i < 300; i++)); do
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
# reader closes with a half-second pause), it ends the game when let go.
timeout 5 xdotool keydown Escape
echo "intro_left $(now)" >>"$WORK/marks"
sleep 2.0
timeout 5 xdotool keyup Escape
echo "game_ended $(now)" >>"$WORK/marks"       # the summary's first chunk
sleep 3.0;  mark Return summary_next          # its second chunk
sleep 3.0;  mark Return summary_closed        # the menu again
sleep 2.5
for n in 1 2 3 4; do mark Down "quit_down$n"; sleep 0.5; done
mark Return quit_chosen

if ! wait_for 15 gone "$GAME_PID"; then
    fail "skyrend still runs 15 s after the quit item was chosen"
else
    wait "$GAME_PID"
    rc=$?
    [ "$rc" -eq 0 ] || fail "skyrend exited $rc, not 0: $(head -c 1000 "$WORK/game.err")"
fi
echo "exit $(now)" >>"$WORK/marks"

[ -s "$WORK/audio.raw" ] || die "no audio was written"

# Sound where it is due and silence where none is: RMS over windows placed by
# the key times. The file's clock is tied to the wall clock at the first
# sound (the first logo starts as the window opens) and at its end (the
# device closes at shutdown).
python3 - "$WORK/audio.raw" "$WORK/marks" >"$WORK/audio.report" <<'PY'
import array, math, sys

raw = array.array('f')
with open(sys.argv[1], 'rb') as f:
    raw.frombytes(f.read())
rate = 48000
frames = len(raw) // 2
marks = {}
for line in open(sys.argv[2]):
    name, t = line.split()
    marks[name] = float(t)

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
w0, w1 = marks["window"], marks["quit_chosen"] + 1.0
scale = (length - onset) / (w1 - w0)   # the disk driver's pace against the wall clock
def at(name, offset=0.0):
    return onset + (marks[name] + offset - w0) * scale

SOUND, SILENCE = 3e-3, 5e-4
checks = [
    ("logo 1", at("window", 0.3), at("logo1_skipped", -0.4), "sound"),
    ("logo 2", at("logo1_skipped", 0.3), at("logo2_skipped", -0.4), "sound"),
    ("menu: music and title", at("logo2_skipped", 0.4), at("menu_down", -0.4), "sound"),
    ("menu: items", at("menu_down", 0.2), at("game_chosen", -0.4), "sound"),
    ("intro over its music", at("game_chosen", 1.5), at("intro_left", -0.3), "sound"),
    ("play: music and ambience", at("intro_left", 1.0), at("game_ended", -0.3), "sound"),
    ("summary", at("game_ended", 0.4), at("summary_closed", -0.4), "sound"),
    ("menu again", at("summary_closed", 1.0), at("quit_chosen", -0.3), "sound"),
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
print("recording %.2f s, first sound at %.2f s, pace %.4f" % (length, onset, scale))
PY
cat "$WORK/audio.report"
grep -q '^FAIL' "$WORK/audio.report" && fail "the audio checks failed"
grep -q . "$WORK/game.err" && echo "--- skyrend's stderr:" && cat "$WORK/game.err"

finish "the journey with the real program checks out"
