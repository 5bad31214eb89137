#!/usr/bin/env bash
# The Debian packages as a player gets them (make package-check; $1 is the
# packages' build folder): the game and its data, architecture-independent,
# which the game depends on at its own version. lintian finds no error and
# no warning; the versions are the project's. As root, apt-get installs
# both; the installed program answers --version and --help and, started
# from /, finds its data and is heard; apt-get purge removes both, and
# nothing dpkg listed for them, nor anything named after the game, is left.
source "$(dirname "$0")/support/e2e.sh"
PKG_BUILD=${1:?usage: package_deb.sh PACKAGE_BUILD_FOLDER}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$PKG_BUILD/CMakeCache.txt")
DEB=$(realpath "$PKG_BUILD/skyrend_${version}_amd64.deb" 2>/dev/null)
DATA_DEB=$(realpath "$PKG_BUILD/skyrend-data_${version}_all.deb" 2>/dev/null)
[ -n "$version" ] && [ -f "$DEB" ] || die "no skyrend_${version}_amd64.deb in $PKG_BUILD (make package builds it)"
[ -f "$DATA_DEB" ] || die "no skyrend-data_${version}_all.deb in $PKG_BUILD (make package builds it)"
PACKAGES=(skyrend skyrend-data)
need_tools lintian dpkg-deb python3 Xvfb
started=$SECONDS

# ---- lintian --------------------------------------------------------------
lintian --display-info --fail-on error,warning "$DEB" "$DATA_DEB" >"$WORK/lintian" 2>&1
lintian_rc=$?
grep -E '^[EW]: ' "$WORK/lintian" && fail "lintian reports the errors or warnings above"
[ "$lintian_rc" -eq 0 ] || fail "lintian ended with $lintian_rc: $(grep -v '^N:' "$WORK/lintian" | head -c 500)"
grep '^I: ' "$WORK/lintian" | sed 's/^/lintian note: /'

for deb in "$DEB" "$DATA_DEB"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
        fail "$(basename "$deb")'s version is $(dpkg-deb -f "$deb" Version), the project's $version"
done
[ "$(dpkg-deb -f "$DATA_DEB" Architecture)" = all ] ||
    fail "skyrend-data is for $(dpkg-deb -f "$DATA_DEB" Architecture), not for all architectures"
grep -qF "skyrend-data (= $version)" <<<"$(dpkg-deb -f "$DEB" Depends)" ||
    fail "skyrend does not depend on skyrend-data (= $version): $(dpkg-deb -f "$DEB" Depends)"
# The sounds are the data package's alone; the game holds only its program
# and what describes it.
dpkg-deb -c "$DEB" | grep -q '/usr/share/games/' && fail "skyrend itself holds data files"
dpkg-deb -c "$DATA_DEB" | grep -qE '/usr/(games|bin|lib)/' && fail "skyrend-data holds programs or libraries"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root; lintian and the version were checked"
    finish "lintian is clean on $(basename "$DEB")"
    exit 0
fi

# ---- installed ------------------------------------------------------------
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)
    [ "$status" = "install ok installed" ] && die "$p is already installed here; remove it before this test"
done

# Names on the file system that belong to the game, before and after.
ours() { find /usr /etc /var/games /var/lib/dpkg/info -xdev -iname '*skyrend*' 2>/dev/null | sort; }
ours >"$WORK/before"
# What the package brings that is not there yet: all of it must go again.
for deb in "$DEB" "$DATA_DEB"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done |
    sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort -u >"$WORK/content"
while read -r path; do [ -e "$path" ] || echo "$path"; done <"$WORK/content" >"$WORK/new"

export DEBIAN_FRONTEND=noninteractive
removed=0
remove() {
    [ "$removed" -eq 1 ] && return
    removed=1
    timeout 300 apt-get purge -y -q "${PACKAGES[@]}" >"$WORK/purge.log" 2>&1 ||
        fail "apt-get purge ${PACKAGES[*]} failed: $(tail -n 5 "$WORK/purge.log")"
}
# A failed check still removes the package.
trap 'remove; e2e_cleanup' EXIT

timeout 300 apt-get install -y -q --no-install-recommends "$DEB" "$DATA_DEB" >"$WORK/install.log" 2>&1 ||
    die "apt-get install $DEB $DATA_DEB failed: $(tail -n 10 "$WORK/install.log")"
dpkg -L "${PACKAGES[@]}" | grep -vx '/\.' | sort -u >"$WORK/listed"
echo "installed: $(wc -l <"$WORK/listed") paths listed by dpkg -L ${PACKAGES[*]}, $(wc -l <"$WORK/new") of them new here"
missing=$(comm -23 "$WORK/content" "$WORK/listed")
[ -z "$missing" ] || fail "dpkg -L ${PACKAGES[*]} lacks what the packages hold: $(head -n 5 <<<"$missing")"

BIN=/usr/games/skyrend
DATA=/usr/share/games/skyrend
for want in "$BIN" "$DATA/Menu/main.mnu" /usr/share/applications/skyrend.desktop \
    /usr/share/icons/hicolor/scalable/apps/io.github.skyrend.Skyrend.svg \
    /usr/share/metainfo/io.github.skyrend.Skyrend.metainfo.xml /usr/share/man/man6/skyrend.6.gz \
    /usr/share/doc/skyrend/copyright /usr/share/doc/skyrend/changelog.gz \
    /usr/share/doc/skyrend-data/copyright /usr/share/doc/skyrend-data/changelog.gz; do
    grep -qxF "$want" "$WORK/listed" && [ -e "$want" ] || fail "the installed package has no $want"
done
[ "$(find "$DATA/sounds" -type f -name '*.wav' | wc -l)" -gt 50 ] || fail "the installed package has few or no sounds"

export XDG_CONFIG_HOME=$WORK/config
[ "$(cd / && timeout 10 "$BIN" --version 2>&1)" = "skyrend $version" ] ||
    fail "the installed skyrend --version says \"$(cd / && timeout 10 "$BIN" --version 2>&1)\", not skyrend $version"
(cd / && DISPLAY= timeout 10 "$BIN" --help >"$WORK/help" 2>&1) && grep -q -- '--speech' "$WORK/help" ||
    fail "the installed skyrend --help failed: $(head -c 300 "$WORK/help")"
peak=$(peak_played_from_root "$BIN")
audible "$peak" || fail "the installed game started from / played nothing (peak $peak): $(head -c 500 "$WORK/played.err")"
echo "the installed game started from / plays (peak $peak)"

# ---- removed --------------------------------------------------------------
remove
ours >"$WORK/after"
left=$(comm -13 "$WORK/before" "$WORK/after")
[ -z "$left" ] || fail "left behind after purge: $(head -n 10 <<<"$left")"
while read -r path; do
    [ -e "$path" ] && fail "left behind after purge: $path"
done <"$WORK/new"
for p in "${PACKAGES[@]}"; do
    dpkg-query -W "$p" >/dev/null 2>&1 && fail "dpkg still knows $p after purge"
done

finish "skyrend and skyrend-data $version: lintian clean; installed, played from /, purged leaving nothing ($((SECONDS - started)) s)"
