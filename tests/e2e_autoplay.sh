#!/usr/bin/env bash
# The built-in player is good: without F12, in at least 8 of 10 seeds it
# plays its game into the endless phase (a frame line with stage=7), and each
# run ends with the player quitting through the menu (exit 0).
source "$(dirname "$0")/support/e2e.sh"
need_sim

reached=0
for seed in 1 2 3 4 5 6 7 8 9 10; do
    env -u SKYREND_AUTOPLAY_F12 timeout 300 "$SIM" --data "$DATA" --seed "$seed" --autoplay --frames \
        --trace "$WORK/trace" --until 3600000 >"$WORK/out" 2>"$WORK/err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "seed $seed: exited $rc, not 0: $(head -c 300 "$WORK/err")"
    # The count and landings when the endless phase began, and at the end.
    first=$(grep -m1 -E '^[0-9]+ frame [0-9]+ .* stage=7 ' "$WORK/trace")
    last=$(grep -E '^[0-9]+ frame ' "$WORK/trace" | tail -n1)
    field() { grep -oE " $1=[-0-9]+" <<<"$2" | cut -d= -f2; }
    if [ -n "$first" ]; then
        reached=$((reached + 1))
        echo "seed $seed: endless phase at $(cut -d' ' -f1 <<<"$first") ms with $(field landed "$first") landed;" \
            "game over after $(field killed "$last") kills, $(field landed "$last") landed, health $(field health "$last")"
    else
        echo "seed $seed: no endless phase; last frame: $last"
    fi
done
echo "the endless phase was reached in $reached of 10 seeds"
[ "$reached" -ge 8 ] || fail "only $reached of 10 seeds reached the endless phase"

finish "the built-in player checks out"
