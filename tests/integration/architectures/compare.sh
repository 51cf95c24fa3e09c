#!/usr/bin/env bash
# Usage: compare.sh PROGRAM DEB SYSROOT
# The same script gives the same bytes on every architecture: this machine's PROGRAM, on its
# processor and again as on one without fused multiply-add (x86-64's maths library picks its
# code by processor), and the program packaged in DEB (arm64) under qemu-user with the
# libraries in SYSROOT, play the headless scripts of make_scripts.py and the tours, and must
# print the same bytes. The maths table (maths_table.cpp) built for both shows where the maths
# library's own answers differ, which the dashboard must not depend on, and fails when the
# portable functions differ.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
program=$1 deb=$2 sysroot=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
arm=(qemu-aarch64-static -L "$sysroot")
no_fma=(env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA)
failed=0

dpkg-deb -x "$deb" "$tmp/package"
packaged=$tmp/package/usr/bin/cruscotto
file -L "$packaged" | grep -q "ARM aarch64" || { echo "FAIL: $packaged is no aarch64 program"; exit 1; }
# The SVG drawing program beside it draws a picture as this machine's does.
packaged_svg=$tmp/package/usr/lib/cruscotto/cruscotto-svg
file -L "$packaged_svg" | grep -q "ARM aarch64" || { echo "FAIL: $packaged_svg is no aarch64 program"; exit 1; }
svg="<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='4' height='8' fill='#0a8'/></svg>"
"$(dirname "$program")/cruscotto-svg" 8 8 <<< "$svg" > "$tmp/svg.native"
"${arm[@]}" "$packaged_svg" 8 8 <<< "$svg" > "$tmp/svg.arm64"
if [ "$(stat -c %s "$tmp/svg.native")" = 256 ] && cmp -s "$tmp/svg.native" "$tmp/svg.arm64"; then
  echo "same bytes: an SVG drawn, native and arm64"
else
  echo "FAIL: the SVG program draws differently on arm64 (or not at all)"
  failed=1
fi
python3 "$here/make_scripts.py" "$tmp/scripts"
cp "$source_dir/tools/demo.script" "$source_dir/tests/packaging/tour.script" "$tmp/scripts/"

# Each run its own fresh data directory, so the settings file each prints is its own.
play() {
  local out=$1 script=$2
  shift 2
  "$@" --headless --script "$script" > "$out" 2>&1 || echo "exit status $?" >> "$out"
}
for script in "$tmp"/scripts/*.script; do
  name=$(basename "$script" .script)
  play "$tmp/$name.native" "$script" "$program"
  play "$tmp/$name.no-fma" "$script" "${no_fma[@]}" "$program"
  play "$tmp/$name.arm64" "$script" "${arm[@]}" "$packaged"
  for other in no-fma arm64; do
    if cmp -s "$tmp/$name.native" "$tmp/$name.$other"; then
      echo "same bytes: $name ($(wc -l < "$tmp/$name.native") lines), native and $other"
    else
      echo "FAIL: $name: $(diff "$tmp/$name.native" "$tmp/$name.$other" | grep -c '^>') of" \
        "$(wc -l < "$tmp/$name.native") lines differ between native and $other:"
      { diff "$tmp/$name.native" "$tmp/$name.$other" || true; } | head -8
      failed=1
    fi
  done
done

flags=(-std=c++20 -O2 -ffp-contract=off -I "$source_dir")
sources=("$here/maths_table.cpp" "$source_dir/engine/portable_math.cpp")
g++ "${flags[@]}" "${sources[@]}" -o "$tmp/maths-native"
aarch64-linux-gnu-g++ --sysroot="$sysroot" "${flags[@]}" "${sources[@]}" -o "$tmp/maths-arm64"
"$tmp/maths-native" > "$tmp/maths.native"
"${no_fma[@]}" "$tmp/maths-native" > "$tmp/maths.no-fma"
"${arm[@]}" "$tmp/maths-arm64" > "$tmp/maths.arm64"
# Line for line: NAME COUNT DIGEST; the names of our own functions begin with "portable-".
for other in no-fma arm64; do
  while read -r name count digest _ _ theirs; do
    [ "$digest" = "$theirs" ] && continue
    if [ "${name#portable-}" != "$name" ]; then
      echo "FAIL: $name differs between native and $other"
      failed=1
    else
      echo "note: the maths library's $name differs between native and $other"
    fi
  done < <(paste -d ' ' "$tmp/maths.native" "$tmp/maths.$other")
done
[ "$failed" = 0 ] && echo "the same bytes on every architecture"
exit "$failed"
