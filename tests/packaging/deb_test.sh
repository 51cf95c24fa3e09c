#!/usr/bin/env bash
# The Debian package CPack makes of this build: its fields, its dependencies (computed from the
# linked libraries, plus the fonts), and the files and maintainer scripts it carries.
# Usage: deb_test.sh BUILD_DIR VERSION. Exit 77 (skipped) without dpkg-deb and dpkg-shlibdeps.
# A cross build's package is of the architecture it was built for; its program runs under
# CRUSCOTTO_EMULATOR (qemu-user).
set -euo pipefail
build=$1 version=$2
command -v dpkg-shlibdeps > /dev/null && command -v dpkg-deb > /dev/null ||
  { echo "skipped: dpkg-dev is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/cruscotto_"$version"_*.deb) || fail "no cruscotto_${version}_ARCH.deb"
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=${arch:-$(dpkg --print-architecture)}
[ "$(basename "$deb")" = "cruscotto_${version}_$arch.deb" ] || fail "named $deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture $(dpkg-deb -f "$deb" Architecture)"

[ "$(dpkg-deb -f "$deb" Package)" = cruscotto ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Fonts, GL, librsvg, libcurl and SDL2_mixer are opened by name (the last two with the least
# version they need); the linked libraries come from dpkg-shlibdeps, with versions.
for p in fonts-dejavu-core fonts-dseg libgl1 libegl1 librsvg2-2; do
  grep -qE "(^|, )$p(,|$)" <<< "$depends" || fail "Depends lacks $p"
done
for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libgps28 libc6; do
  grep -qE "(^|, )$p \(>= [^)]+\)" <<< "$depends" || fail "Depends lacks $p with a version"
done

dpkg-deb -x "$deb" "$tmp/root"
grep -qxF "ExecStart=/usr/bin/cruscotto" "$tmp/root/usr/lib/systemd/user/cruscotto.service" ||
  fail "the user unit does not start /usr/bin/cruscotto"
grep -qxF "ExecStart=/usr/bin/cruscotto" "$tmp/root/usr/lib/systemd/system/cruscotto-kiosk.service" ||
  fail "the kiosk unit does not start /usr/bin/cruscotto"
[ -s "$tmp/root/usr/share/cruscotto/scenes/dashboard.json" ] || fail "no scene in the package"
# Stripped: debugging symbols do not belong on a car PC.
for program in usr/bin/cruscotto usr/lib/cruscotto/cruscotto-svg; do
  [ -x "$tmp/root/$program" ] || fail "no $program in the package"
  ! file "$tmp/root/$program" | grep -q "not stripped" || fail "$program is not stripped"
done

dpkg-deb -e "$deb" "$tmp/control"
[ -x "$tmp/control/postinst" ] || fail "no executable postinst"
# The kiosk stays off until enabled by hand.
! grep -qE "systemctl (enable|start)" "$tmp/control/postinst" || fail "postinst starts a unit"

# dpkg installs it into a scratch root (maintainer scripts outside a chroot, with DPKG_ROOT, so
# the kiosk's user is made there), the installed program finds its files, and purge removes them.
if [ "$(id -u)" -eq 0 ] && command -v systemd-sysusers > /dev/null; then
  root=$tmp/target
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
  touch "$root/var/lib/dpkg/status"
  echo 'root:x:0:0:root:/root:/bin/sh' > "$root/etc/passwd"
  echo 'root:x:0:' > "$root/etc/group"
  dpkg=(dpkg --root="$root" --force-script-chrootless --force-depends)
  [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg+=(--force-architecture)
  "${dpkg[@]}" -i "$deb" > "$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i"; }
  grep -q '^cruscotto:.*:/var/lib/cruscotto:' "$root/etc/passwd" || fail "postinst made no kiosk user"
  env -u XDG_CONFIG_HOME HOME="$tmp" XDG_CONFIG_DIRS="$tmp/none" ${CRUSCOTTO_EMULATOR:-} \
    "$root/usr/bin/cruscotto" --check-config \
    > "$tmp/check.txt" || fail "the unpacked program refused its config"
  grep -qxF "paths.assets = \"$root/usr/share/cruscotto\"  # default" "$tmp/check.txt" ||
    { cat "$tmp/check.txt"; fail "the unpacked program does not find its assets"; }
  "${dpkg[@]}" --purge cruscotto > "$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg --purge"; }
  left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -path "$root/etc" -prune -o -print)
  [ -z "$left" ] || fail "purge left: $left"
else
  echo "skipped: dpkg install into a scratch root (needs root and systemd-sysusers)"
fi
echo "package: ok ($(stat -c %s "$deb") bytes)"
