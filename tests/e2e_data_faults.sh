#!/usr/bin/env bash
# Damaged game data must never stop a game. With every sound file missing,
# and with every sound file replaced by a malformed one (empty, cut short,
# random bytes, impossible headers), skyrend-sim's built-in player still plays
# a whole game to its summary and quits through the menu with 0. Without the
# menu file, the built-in menu is offered and one line on stderr says why.
source "$(dirname "$0")/support/e2e.sh"
need_sim sounds

# A whole game by the built-in player on the data tree $1 (named $2).
play_whole_game() {
    local data=$1 name=$2
    env -u SKYREND_AUTOPLAY_F12 timeout 300 "$SIM" --data "$data" --seed 4 --autoplay --games 1 \
        --trace "$WORK/$name.trace" --until 3600000 >"$WORK/$name.out" 2>"$WORK/$name.err"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$name: exited $rc, not 0: $(head -c 500 "$WORK/$name.err")"
    grep -qE '^[0-9]+ speech_speak "You died, killing [0-9]+ Ships\."$' "$WORK/$name.trace" ||
        fail "$name: no summary was spoken"
    [ "$(tail -n1 "$WORK/$name.trace" | cut -d' ' -f2-)" = "exit 0" ] || fail "$name: the trace does not end with exit 0"
    local loads failed
    loads=$(grep -cE '^[0-9]+ sound_load ' "$WORK/$name.trace")
    failed=$(grep -cE '^[0-9]+ sound_load 0 ' "$WORK/$name.trace")
    echo "$name: exit $rc, $loads sound loads of which $failed failed," \
        "$(grep -c . "$WORK/$name.err") line(s) on stderr"
}

# ---- every sound file missing -------------------------------------------
mkdir -p "$WORK/missing"
cp -r "$DATA/Menu" "$WORK/missing/"
play_whole_game "$WORK/missing" missing
others=$(grep -E '^[0-9]+ sound_load ' "$WORK/missing.trace" | grep -vcE '^[0-9]+ sound_load 0 ')
[ "$others" -eq 0 ] || fail "missing: $others loads of missing files gave a handle"

# ---- every sound file malformed -----------------------------------------
cp -r "$DATA" "$WORK/malformed"
python3 - "$WORK/malformed" <<'PY'
import os, random, struct, sys

def fmt(channels=1, rate=22050, bits=16, align=None, tag=1, size=16):
    align = channels * bits // 8 if align is None else align
    body = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    return b'fmt ' + struct.pack('<I', size) + body

def riff(*chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body

rng = random.Random(7)
variants = [
    b'',                                                        # empty
    b'RIFF\x10',                                                # cut inside the header
    bytes(rng.randrange(256) for _ in range(2000)),             # noise
    b'this is not a sound\n',                                   # text
    riff(fmt(channels=0), b'data' + struct.pack('<I', 4) + b'\0' * 4),
    riff(fmt(bits=12), b'data' + struct.pack('<I', 4) + b'\0' * 4),
    riff(fmt(rate=0), b'data' + struct.pack('<I', 4) + b'\0' * 4),
    riff(fmt(align=7), b'data' + struct.pack('<I', 4) + b'\0' * 4),
    riff(fmt(tag=0x55), b'data' + struct.pack('<I', 4) + b'\0' * 4),
    riff(fmt(size=0xFFFFFFF0)),                                 # chunk larger than the file
    riff(fmt(), b'data' + struct.pack('<I', 0x7FFFFFFF) + b'\1\2\3\4'),  # data cut short
    riff(fmt()),                                                # no data chunk
    riff(fmt(), b'data' + struct.pack('<I', 0)),                # no samples
    riff(fmt(channels=2, bits=16), b'data' + struct.pack('<I', 3) + b'\1\2\3'),  # half a frame
]
n = 0
for folder, _, files in os.walk(os.path.join(sys.argv[1], 'sounds')):
    for name in sorted(files):
        if name.lower().endswith('.wav'):
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(variants[n % len(variants)])
            n += 1
print("replaced %d sound files with %d kinds of damage" % (n, len(variants)))
PY
play_whole_game "$WORK/malformed" malformed

# ---- no menu file ---------------------------------------------------------
cp -r "$DATA" "$WORK/nomenu"
rm -f "$WORK/nomenu/Menu/main.mnu"
play_whole_game "$WORK/nomenu" nomenu
[ "$(grep -c 'main.mnu' "$WORK/nomenu.err")" -eq 1 ] ||
    fail "nomenu: stderr should name the missing menu file once: $(cat "$WORK/nomenu.err")"
title=$(grep -m1 -E '^[0-9]+ speech_speak ' "$WORK/nomenu.trace" | sed -E 's/^[0-9]+ speech_speak //')
[ "$title" != '""' ] || fail "nomenu: the menu's title was silent"

finish "damaged data never stopped a game"
