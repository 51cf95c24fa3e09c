#!/usr/bin/env bash
# Usage: tools/sysroot.sh ARCH   (ARCH: arm64)
# Makes build-sysroot-ARCH/: Debian's ARCH packages named in tools/packages-ARCH.txt with
# everything they depend on, unpacked (headers, libraries, pkg-config files) for a cross build
# and for running its programs under qemu-user, with a dpkg database of its own so that
# dpkg-shlibdeps computes a package's Depends against those libraries. Nothing is installed on
# this machine: its own amd64 packages, which the ARCH ones must otherwise match version for
# version (libc6, libjack, pkgconf, ...), stay as they are. apt resolves the dependencies against
# an empty system of that architecture in a folder of its own, with this machine's sources.
# Made again only when the list changes; prints the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:?usage: tools/sysroot.sh ARCH}
list=tools/packages-$arch.txt
[ -f "$list" ] || { echo "no $list" >&2; exit 2; }
root=$PWD/build-sysroot-$arch
stamp=$root/.packages
mapfile -t wanted < <(grep -v '^\s*#' "$list" | sed 's/\s*$//' | grep -v '^$')
if [ -f "$stamp" ] && cmp -s "$stamp" "$list"; then
  echo "$root"
  exit 0
fi

apt=$PWD/build-sysroot-$arch.apt
mkdir -p "$apt"/lists/partial "$apt"/archives/partial "$apt"/etc/preferences.d
: >"$apt"/status
opts=(-o "APT::Architecture=$arch" -o "APT::Architectures=$arch"
  -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
  -o "Dir::Cache=$apt" -o "Dir::Cache::archives=$apt/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "Dir::Etc::preferencesparts=$apt/etc/preferences.d"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)"
  -o "APT::Install-Recommends=false" -o "Acquire::Languages=none")
echo "Fetching the $arch packages: ${wanted[*]}" >&2
apt-get "${opts[@]}" -q update >&2
apt-get "${opts[@]}" -q -y --download-only install "${wanted[@]}" >&2

rm -rf "$root"
mkdir -p "$root"/var/lib/dpkg/info
db=$root/var/lib/dpkg
: >"$db"/status
# The database's layout of today: info files of packages of several architectures carry theirs.
echo 1 >"$db"/info/format
for deb in "$apt"/archives/*.deb; do
  dpkg-deb -x "$deb" "$root"
  name=$(dpkg-deb -f "$deb" Package)
  # dpkg names the files of a package that may be installed for several architectures
  # after the package and its architecture.
  multi=$(dpkg-deb -f "$deb" Multi-Arch)
  [ "$multi" = same ] && name="$name:$(dpkg-deb -f "$deb" Architecture)"
  {
    dpkg-deb -f "$deb"
    echo "Status: install ok installed"
    echo
  } >>"$db"/status
  # The files as they lie here, so that dpkg-query --search finds the package of a library by
  # the path dpkg-shlibdeps found it at.
  dpkg-deb -c "$deb" | awk -v root="$root" '{ p = $6; sub(/^\./, "", p); sub(/\/$/, "", p);
    if (p != "") print root p }' >"$db/info/$name.list"
  control=$(mktemp -d)
  dpkg-deb -e "$deb" "$control"
  for f in shlibs symbols; do [ ! -f "$control/$f" ] || cp "$control/$f" "$db/info/$name.$f"; done
  rm -rf "$control"
done
# Links that name an absolute path would lead out of the folder, to this machine's files.
find "$root" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$target")" "$link"
done
cp "$list" "$stamp"
echo "$root"
