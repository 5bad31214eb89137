#!/usr/bin/env bash
# A long run: skyrend-sim's built-in player plays game after game for two
# hours of virtual time, each game jumping to the endless phase with F12
# (SKYREND_AUTOPLAY_F12=1), with no trace and no frame lines, as a player's
# session would run. It must not crash, and its resident memory must stay
# flat after the first virtual hour: less than 1 MB of growth an hour. A
# healthy run grows by a few kB in all, so a leak of a megabyte an hour or
# more fails however long the run. The measured hour holds 34 whole games
# (seed 11), each through the menu, the endless phase and the summary, so a
# leak of 30 kB a game fails; a longer run repeats the same games and finds
# no other fault. SOAK_HOURS lengthens it to find smaller leaks.
#
# The virtual clock is not visible from outside without a trace; the
# simulator's own CPU time is, and it advances at a steady pace per virtual
# hour however loaded the machine is (its wall time does not). So the first
# virtual hour is the first SOAK_HOURS-th of the run's CPU time, and a run is
# hung when it has spent far more CPU than two hours take, or when its CPU
# time stands still for a minute (a wait that never ends).
source "$(dirname "$0")/support/e2e.sh"
need_sim
HOURS=${SOAK_HOURS:-2}
[ "$HOURS" -ge 2 ] || die "SOAK_HOURS must be 2 or more: the first hour is not measured"
# CPU seconds before the run counts as hung: a virtual hour takes about 18.
LIMIT_CPU_S=$((HOURS * ${SOAK_CPU_LIMIT_PER_HOUR:-120}))
STILL_S=60
GROWTH_KB=$(((HOURS - 1) * 1024))
TICKS=$(getconf CLK_TCK)

# The process's user and system time in seconds.
cpu_seconds() {
    awk -v hz="$TICKS" '{ sub(/.*\) /, ""); print ($12 + $13) / hz }' "/proc/$1/stat" 2>/dev/null
}

until_ms=$((HOURS * 3600000))
start=$(date +%s.%N)
SKYREND_AUTOPLAY_F12=1 "$SIM" --data "$DATA" --seed 11 --autoplay --games 1000000 \
    --until "$until_ms" >"$WORK/out" 2>"$WORK/err" &
SIM_PID=$!
PIDS+=("$SIM_PID")

# The simulator's CPU seconds, and VmRSS in kB, every half second.
last_cpu=-1
last_move=$(date +%s)
while kill -0 "$SIM_PID" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$SIM_PID/status" 2>/dev/null)
    cpu=$(cpu_seconds "$SIM_PID")
    [ -n "$rss" ] && [ -n "$cpu" ] || { sleep 0.5; continue; }
    echo "$cpu $rss" >>"$WORK/rss"
    now=$(date +%s)
    [ "$cpu" != "$last_cpu" ] && { last_cpu=$cpu; last_move=$now; }
    if [ "$(echo "$cpu > $LIMIT_CPU_S" | bc)" -eq 1 ]; then
        fail "still running after $LIMIT_CPU_S s of CPU time"
    elif [ $((now - last_move)) -ge "$STILL_S" ]; then
        fail "its CPU time stood still at $cpu s for $STILL_S s"
    else
        sleep 0.5
        continue
    fi
    kill -KILL "$SIM_PID" 2>/dev/null
    break
done
wait "$SIM_PID"
rc=$?
PIDS=()
wall=$(echo "$(date +%s.%N) - $start" | bc)

# Exit 3 is the --until limit: the player was still playing when time ran out.
[ "$rc" -eq 3 ] || fail "the soak ended with $rc, not 3 at the limit: $(head -c 1000 "$WORK/err")"
[ -s "$WORK/rss" ] || { fail "no memory samples"; exit 1; }

read -r first_hour_rss end_rss peak_after samples < <(awk -v hours="$HOURS" '
    { t[NR] = $1; r[NR] = $2 }
    END {
        for (i = 1; i <= NR; i++) if (t[i] >= t[NR] / hours) { base = r[i]; from = i; break }
        if (!from) { base = r[NR]; from = NR }
        peak = base
        for (i = from; i <= NR; i++) if (r[i] > peak) peak = r[i]
        print base, r[NR], peak, NR
    }' "$WORK/rss")
growth=$((peak_after - first_hour_rss))
printf 'soak: %s virtual hours in %.0f s of wall time, %s s of CPU; VmRSS after the first hour %d kB, at the end %d kB, peak after %d kB (%d samples)\n' \
    "$HOURS" "$wall" "$(tail -n 1 "$WORK/rss" | cut -d' ' -f1)" "$first_hour_rss" "$end_rss" "$peak_after" "$samples"
[ "$growth" -lt "$GROWTH_KB" ] ||
    fail "resident memory grew by $growth kB in the $((HOURS - 1)) virtual hours after the first"

on_failure() {
    echo "--- stderr"; head -c 2000 "$WORK/err"
}
finish "the soak checks out"
