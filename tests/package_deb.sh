#!/usr/bin/env bash
# The Debian package as a player gets it (make package-check; $1 is the
# package's build folder). lintian finds no error and no warning; the
# package's version is the project's. As root, apt-get installs it; the
# installed program answers --version and --help and, started from /, finds
# its data and is heard; apt-get purge removes it, and nothing dpkg listed
# for it, nor anything named after it, is left behind.
source "$(dirname "$0")/support/e2e.sh"
PKG_BUILD=${1:?usage: package_deb.sh PACKAGE_BUILD_FOLDER}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$PKG_BUILD/CMakeCache.txt")
DEB=$(realpath "$PKG_BUILD/skyrend_${version}_amd64.deb" 2>/dev/null)
[ -n "$version" ] && [ -f "$DEB" ] || die "no skyrend_${version}_amd64.deb in $PKG_BUILD (make package builds it)"
need_tools lintian dpkg-deb python3 Xvfb
started=$SECONDS

# ---- lintian --------------------------------------------------------------
lintian --display-info --fail-on error,warning "$DEB" >"$WORK/lintian" 2>&1
lintian_rc=$?
grep -E '^[EW]: ' "$WORK/lintian" && fail "lintian reports the errors or warnings above"
[ "$lintian_rc" -eq 0 ] || fail "lintian ended with $lintian_rc: $(grep -v '^N:' "$WORK/lintian" | head -c 500)"
grep '^I: ' "$WORK/lintian" | sed 's/^/lintian note: /'

[ "$(dpkg-deb -f "$DEB" Version)" = "$version" ] ||
    fail "the package's version is $(dpkg-deb -f "$DEB" Version), the project's $version"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root; lintian and the version were checked"
    finish "lintian is clean on $(basename "$DEB")"
    exit 0
fi

# ---- installed ------------------------------------------------------------
status=$(dpkg-query -W -f='${Status}' skyrend 2>/dev/null)
[ "$status" = "install ok installed" ] && die "skyrend is already installed here; remove it before this test"

# Names on the file system that belong to the game, before and after.
ours() { find /usr /etc /var/games /var/lib/dpkg/info -xdev -iname '*skyrend*' 2>/dev/null | sort; }
ours >"$WORK/before"
# What the package brings that is not there yet: all of it must go again.
dpkg-deb --fsys-tarfile "$DEB" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$WORK/content"
while read -r path; do [ -e "$path" ] || echo "$path"; done <"$WORK/content" >"$WORK/new"

export DEBIAN_FRONTEND=noninteractive
removed=0
remove() {
    [ "$removed" -eq 1 ] && return
    removed=1
    timeout 300 apt-get purge -y -q skyrend >"$WORK/purge.log" 2>&1 ||
        fail "apt-get purge skyrend failed: $(tail -n 5 "$WORK/purge.log")"
}
# A failed check still removes the package.
trap 'remove; e2e_cleanup' EXIT

timeout 300 apt-get install -y -q --no-install-recommends "$DEB" >"$WORK/install.log" 2>&1 ||
    die "apt-get install $DEB failed: $(tail -n 10 "$WORK/install.log")"
dpkg -L skyrend | grep -vx '/\.' | sort >"$WORK/listed"
echo "installed: $(wc -l <"$WORK/listed") paths listed by dpkg -L skyrend, $(wc -l <"$WORK/new") of them new here"
missing=$(comm -23 "$WORK/content" "$WORK/listed")
[ -z "$missing" ] || fail "dpkg -L skyrend lacks what the package holds: $(head -n 5 <<<"$missing")"

BIN=/usr/games/skyrend
DATA=/usr/share/games/skyrend
for want in "$BIN" "$DATA/Menu/main.mnu" /usr/share/applications/skyrend.desktop \
    /usr/share/icons/hicolor/scalable/apps/io.github.skyrend.Skyrend.svg \
    /usr/share/metainfo/io.github.skyrend.Skyrend.metainfo.xml /usr/share/man/man6/skyrend.6.gz \
    /usr/share/doc/skyrend/copyright /usr/share/doc/skyrend/changelog.gz; do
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
dpkg-query -W skyrend >/dev/null 2>&1 && fail "dpkg still knows skyrend after purge"

finish "skyrend $version: lintian clean; installed, played from /, purged leaving nothing ($((SECONDS - started)) s)"
