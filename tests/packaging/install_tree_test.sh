#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then the tree as a user meets it: the files in
# place, the desktop entry and the units valid, and the installed program, run from another
# folder with no flags, finding its own assets and the system-wide config.
# Usage: install_tree_test.sh BUILD_DIR VERSION. A cross build's program runs under
# CRUSCOTTO_EMULATOR (qemu-user).
set -euo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has_line() { grep -qxF -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks the line: $2"; }; }

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

for f in bin/cruscotto share/cruscotto/scenes/dashboard.json share/cruscotto/sounds/forward.wav \
         share/cruscotto/resources/skin_1.png share/applications/org.cruscotto.Cruscotto.desktop \
         share/icons/hicolor/scalable/apps/org.cruscotto.Cruscotto.svg \
         share/icons/hicolor/48x48/apps/org.cruscotto.Cruscotto.png \
         share/icons/hicolor/256x256/apps/org.cruscotto.Cruscotto.png \
         lib/systemd/user/cruscotto.service lib/systemd/system/cruscotto-kiosk.service \
         lib/sysusers.d/cruscotto.conf share/doc/cruscotto/config.example.toml; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/cruscotto" ] || fail "bin/cruscotto is not executable"
# The program that draws SVG pictures for the dashboard, where the installed one looks for it.
svg_program=$prefix/lib/cruscotto/cruscotto-svg
[ -x "$svg_program" ] || fail "lib/cruscotto/cruscotto-svg is not installed"
drawn=$(echo "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>" |
  ${CRUSCOTTO_EMULATOR:-} "$svg_program" 4 4 | wc -c)
[ "$drawn" = 64 ] || fail "the installed SVG program gave $drawn bytes for 4x4 pixels"
# The build's bookkeeping stays in the build.
[ -z "$(find "$prefix/share/cruscotto" -name '.*')" ] || fail "hidden files in share/cruscotto"
[ ! -e "$prefix/share/cruscotto/icons" ] || fail "the icon belongs to the icon theme, not the assets"

user_unit=$prefix/lib/systemd/user/cruscotto.service
kiosk_unit=$prefix/lib/systemd/system/cruscotto-kiosk.service
for unit in "$user_unit" "$kiosk_unit"; do
  has_line "$unit" "ExecStart=$prefix/bin/cruscotto"
  has_line "$unit" "Restart=on-failure"
  grep -q '^StartLimitBurst=' "$unit" || fail "$unit has no start limit"
done
# The kiosk is ordered after what taking tty1 over needs and nothing else: not the network, and
# not gpsd, whose service waits for the time daemon.
after=$(sed -n 's/^After=//p' "$kiosk_unit" | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$after" = "getty@tty1.service plymouth-quit-wait.service systemd-user-sessions.service " ] ||
  fail "the kiosk is ordered after: $after"
! grep -qE '^(Wants|Requires|BindsTo)=' "$kiosk_unit" || fail "the kiosk pulls in other units"
has_line "$kiosk_unit" "Environment=SDL_VIDEODRIVER=kmsdrm"
# A kiosk that gives up gives tty1 its login prompt back; its sandbox keeps the session bus.
has_line "$kiosk_unit" "OnFailure=getty@tty1.service"
has_line "$kiosk_unit" "ProtectHome=read-only"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/org.cruscotto.Cruscotto.desktop" ||
    fail "desktop-file-validate"
else
  echo "skipped: desktop-file-validate is not installed"
fi
if command -v systemd-analyze > /dev/null; then
  systemd-analyze verify "$kiosk_unit" || fail "systemd-analyze verify $kiosk_unit"
  mkdir -p "$tmp/run" && chmod 700 "$tmp/run"
  XDG_RUNTIME_DIR=$tmp/run systemd-analyze --user verify "$user_unit" ||
    fail "systemd-analyze --user verify $user_unit"
  # The sandboxes' exposure as systemd rates it (0 safe to 10 unsafe): the kiosk parses the
  # network's PNG, JSON and HTTP; the user unit takes what the apps it starts live with too.
  exposure() {  # UNIT MOST [--user]
    local line
    line=$(XDG_RUNTIME_DIR=$tmp/run systemd-analyze ${3:-} security --offline=true "$1" 2>&1 |
      grep "Overall exposure level") || fail "no exposure level for $1"
    echo "$line"
    awk -v most="$2" '{ sub(/.*: /, ""); exit !($1 + 0 <= most) }' <<< "$line" ||
      fail "$1 is rated above $2"
  }
  exposure "$kiosk_unit" 2.0
  exposure "$user_unit" 8.0 --user
else
  echo "skipped: systemd-analyze is not installed"
fi

# A user with no config of their own, on a machine with no system-wide one, in another folder.
mkdir -p "$tmp/elsewhere" "$tmp/home" "$tmp/system"
cd "$tmp/elsewhere"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CONFIG_DIRS=$tmp/system
unset XDG_DATA_HOME CRUSCOTTO_WEATHER_KEY
run() { ${CRUSCOTTO_EMULATOR:-} "$prefix/bin/cruscotto" "$@"; }

[ "$(run --version)" = "cruscotto $version" ] || fail "--version says $(run --version)"

run --check-config > "$tmp/check.txt" || fail "--check-config with no file"
has_line "$tmp/check.txt" "paths.assets = \"$prefix/share/cruscotto\"  # default"

SDL_AUDIODRIVER=dummy run --headless --script "$here/tour.script" > "$tmp/tour.txt" ||
  fail "the installed program did not play the script"
has_line "$tmp/tour.txt" "digit DIGIT_PAGE_NUM = 8"
has_line "$tmp/tour.txt" "sound: forward 0.7"
has_line "$tmp/tour.txt" "field AppGear CameraAnimator nextAngle = 315"

# The tree works wherever it is put.
cp -a "$prefix" "$tmp/moved"
${CRUSCOTTO_EMULATOR:-} "$tmp/moved/bin/cruscotto" --check-config > "$tmp/moved.txt"
has_line "$tmp/moved.txt" "paths.assets = \"$tmp/moved/share/cruscotto\"  # default"

# The system-wide config is read while the user has none, and the user's wins once there.
mkdir -p "$tmp/system/cruscotto" "$tmp/home/.config/cruscotto"
cp "$prefix/share/doc/cruscotto/config.example.toml" "$tmp/system/cruscotto/config.toml"
run --check-config > "$tmp/system.txt" || fail "--check-config with the example as system config"
has_line "$tmp/system.txt" "# config file: $tmp/system/cruscotto/config.toml"
has_line "$tmp/system.txt" "window.fullscreen = true  # set"
printf '[window]\nwidth = 800\n' > "$tmp/home/.config/cruscotto/config.toml"
run --check-config > "$tmp/user.txt"
has_line "$tmp/user.txt" "window.width = 800  # set"
has_line "$tmp/user.txt" "window.fullscreen = false  # default"

# A bad file is refused, naming the key, with status 2.
printf '[window]\nwidht = 800\n' > "$tmp/bad.toml"
status=0
run --check-config --config "$tmp/bad.toml" > "$tmp/bad.out" 2> "$tmp/bad.err" || status=$?
[ "$status" -eq 2 ] || fail "a bad config gave status $status"
grep -qF "window.widht: unknown key" "$tmp/bad.err" || { cat "$tmp/bad.err"; fail "the bad key is not named"; }
[ ! -s "$tmp/bad.out" ] || fail "a refused config still printed keys"
echo "install tree: ok"
