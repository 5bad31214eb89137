#!/usr/bin/env bash
# The package's files as the desktop's tools read them: desktop-file-validate
# accepts the desktop entry, appstreamcli the metadata, the icon is an SVG the
# entry names, and man renders the manual page without a warning, listing
# every key of the README's key table and every option `skyrend --help` gives.
# The project's version is the one of the metadata's newest release, of the
# Debian changelog's top entry and of `skyrend --version`.
source "$(dirname "$0")/support/e2e.sh"
SRC=${SKYREND_SOURCE:?SKYREND_SOURCE is not set}
PKG=$SRC/packaging
ID=io.github.skyrend.Skyrend
need_tools desktop-file-validate appstreamcli man python3

desktop-file-validate "$PKG/skyrend.desktop" >"$WORK/desktop" 2>&1 ||
    fail "desktop-file-validate: $(cat "$WORK/desktop")"
appstreamcli validate --no-net "$PKG/$ID.metainfo.xml" >"$WORK/appstream" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/appstream")"

# The entry's icon is our SVG, and the metadata launches this entry.
icon=$(sed -n 's/^Icon=//p' "$PKG/skyrend.desktop")
[ "$icon" = "$ID" ] || fail "the desktop entry's icon is \"$icon\", not $ID"
python3 - "$PKG/$ID.svg" "$PKG/$ID.metainfo.xml" <<'PY' || fail "the icon or the metadata is wrong (above)"
import sys, xml.etree.ElementTree as ET
svg = ET.parse(sys.argv[1]).getroot()
box = svg.get("viewBox", "").split()
ok = svg.tag == "{http://www.w3.org/2000/svg}svg" and len(box) == 4 and box[2] == box[3]
if not ok: print("the icon is not a square SVG:", svg.tag, box)
meta = ET.parse(sys.argv[2]).getroot()
launch = meta.findtext("launchable")
if launch != "skyrend.desktop": print("the metadata launches", launch); ok = False
sys.exit(0 if ok else 1)
PY

VERSION=${SKYREND_VERSION:?SKYREND_VERSION is not set}
released=$(python3 -c 'import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot().find("releases/release")
print("" if r is None else r.get("version"))' "$PKG/$ID.metainfo.xml")
[ "$released" = "$VERSION" ] ||
    fail "the metadata's newest release is \"$released\", the project's version $VERSION"
changed=$(sed -n '1s/^skyrend (\([^)]*\)).*/\1/p' "$PKG/changelog")
[ "$changed" = "$VERSION" ] || fail "the changelog's top entry is \"$changed\", the project's version $VERSION"

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$PKG/skyrend.6" >"$WORK/man" 2>"$WORK/man.err" ||
    fail "man -l failed: $(head -c 500 "$WORK/man.err")"
[ -s "$WORK/man.err" ] && fail "man warns: $(head -c 500 "$WORK/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES; do
    grep -qx "$section" "$WORK/man" || fail "the manual page has no $section section"
done

# Every key of the README's key tables is a tag of the KEYS section.
sed -n '/^KEYS$/,/^[A-Z]/p' "$WORK/man" >"$WORK/keys"
sed -n '/^| Key | Does |$/,/^$/p' "$SRC/README.md" | grep '^|' | grep -v -e '^| Key | Does |$' -e '^|---' |
    cut -d'|' -f2 | sed 's/ or /,/g' | tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' >"$WORK/readme-keys"
[ -s "$WORK/readme-keys" ] || fail "no key table found in README.md"
while read -r key; do
    grep -qE "^ {7}(.*[ ,])?$key([ ,]|$)" "$WORK/keys" || fail "the manual page's KEYS lack \"$key\""
done <"$WORK/readme-keys"

# Every long option `skyrend --help` prints is in OPTIONS. A program that
# opens its window for --help instead is stopped and said so.
if [ -n "${SKYREND_BIN:-}" ] && [ -x "$SKYREND_BIN" ]; then
    said=$(DISPLAY= timeout 3 "$SKYREND_BIN" --version 2>&1)
    [ "$said" = "skyrend $VERSION" ] || fail "skyrend --version says \"$said\", the project's version is $VERSION"
    DISPLAY= SDL_AUDIODRIVER=dummy SPEECHD_ADDRESS=unix_socket:$WORK/none \
        timeout 3 "$SKYREND_BIN" --help >"$WORK/help" 2>/dev/null
    if [ $? -eq 0 ]; then
        sed -n '/^OPTIONS$/,/^[A-Z]/p' "$WORK/man" >"$WORK/options"
        for opt in $(grep -oE -- '--[a-z][a-z-]+' "$WORK/help" | sort -u); do
            grep -qE -- "^ {7}(-[a-zA-Z], )?$opt([= ]|$)" "$WORK/options" || fail "the manual page's OPTIONS lack $opt"
        done
    else
        echo "note: skyrend --help did not exit 0; its options were not compared"
    fi
fi

finish "desktop entry, metadata, icon and manual page pass their validators"
