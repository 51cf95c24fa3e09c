#!/usr/bin/env bash
# Plays the kiosk unit on a machine without systemd as PID 1: the installed program runs as an
# unprivileged user with the unit's environment, no new privileges, no capabilities, umask 077,
# a home and a cache folder of its own, on an X server (Xvfb; the car has KMS), and strace shows
# what the unit's sandbox would refuse: system calls outside its SystemCallFilter, sockets outside
# its RestrictAddressFamilies, files written outside its writable folders. Needs root, strace,
# Xvfb, python3 and systemd-analyze (for the filter's groups).
#
#   tools/kiosk-check.sh [SECONDS]     installs build/ into a scratch prefix and runs it SECONDS (8)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-8}
[ "$(id -u)" -eq 0 ] || { echo "run as root: the program is run as another user" >&2; exit 1; }
for tool in strace Xvfb python3 systemd-analyze setpriv; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done
root=$(mktemp -d)
trap 'kill "${xvfb:-}" 2> /dev/null || true; rm -rf "$root"' EXIT
chmod 755 "$root"
uid=61234  # no such user: nothing of the machine's is its own
cmake --install build --prefix "$root/usr" > "$root/install.log"
unit=$root/usr/lib/systemd/system/cruscotto-kiosk.service
home=$root/var/lib/cruscotto cache=$root/var/cache/cruscotto tmp=$root/tmp
mkdir -p "$home" "$cache" "$tmp" "$root/etc/xdg/cruscotto"
chown "$uid:$uid" "$home" "$cache" "$tmp"
chmod -R a+rX "$root/usr" "$root/etc"
# What a car PC sets, with every service on a closed port of this machine.
cat > "$root/etc/xdg/cruscotto/config.toml" << 'EOF'
[window]
fullscreen = true
[launcher]
bare_device = true
[location]
source = "fixed"
fixed_latitude = 45.46
fixed_longitude = 9.19
[look]
night_mode = "auto"
[weather]
ip_echo_url = "http://127.0.0.1:9"
[map]
source = "xyz"
tile_url = "http://127.0.0.1:9/{z}/{x}/{y}.png"
EOF

# The unit's environment, its folders moved into the scratch root, X instead of KMS.
environment=()
while IFS= read -r assignment; do
  case $assignment in
    SDL_VIDEODRIVER=*) assignment=SDL_VIDEODRIVER=x11 ;;
    XDG_CACHE_HOME=*) assignment=XDG_CACHE_HOME=$root${assignment#XDG_CACHE_HOME=} ;;
  esac
  environment+=("$assignment")
done < <(sed -n 's/^Environment=//p' "$unit")

Xvfb :87 -screen 0 1280x720x24 -nolisten tcp > "$root/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
status=0
strace -f -qq -o "$root/trace" \
  setpriv --reuid=$uid --regid=$uid --clear-groups --no-new-privs --inh-caps=-all \
  --bounding-set=-all env -i HOME="$home" USER=cruscotto XDG_CONFIG_DIRS="$root/etc/xdg" \
  TMPDIR="$tmp" DISPLAY=:87 PATH=/usr/bin:/bin "${environment[@]}" \
  sh -c "umask 077; cd /; exec timeout --preserve-status -s TERM $seconds $root/usr/bin/cruscotto" \
  > "$root/run.log" 2>&1 || status=$?
echo "the dashboard ran ${seconds}s as uid $uid and ended with status $status (0: quit on SIGTERM)"

python3 - "$root" "$unit" "$home" "$cache" "$tmp" << 'EOF'
import re, subprocess, sys
root, unit, *writable = sys.argv[1:]
text = open(unit).read()
groups, current = {}, None
for line in subprocess.run(['systemd-analyze', 'syscall-filter'], capture_output=True,
                           text=True, check=True).stdout.splitlines():
    if line.startswith('@'):
        current = groups.setdefault(line.strip(), [])
    elif current is not None and line.strip() and not line.strip().startswith('#'):
        current.append(line.strip())
def names(items):
    out = set()
    for item in items:
        out |= names(groups.get(item, [])) if item.startswith('@') else {item}
    return out
allowed = set()
for value in re.findall(r'^SystemCallFilter=(.*)$', text, re.M):
    if value.startswith('~'):
        allowed -= names(value[1:].split())
    else:
        allowed |= names(value.split())
families = set(' '.join(re.findall(r'^RestrictAddressFamilies=(.*)$', text, re.M)).split())
trace = open(root + '/trace').read()
# The program's own calls: those after it was started (setpriv's are systemd's part).
trace = trace[trace.index('execve("' + root + '/usr/bin/cruscotto'):]
used = {m.group(1) for m in re.finditer(r'^\d+ +(?:<\.\.\. )?([a-z0-9_]+)[( ]', trace, re.M)}
writes = set()
for path, flags in re.findall(r'open(?:at)?\((?:AT_FDCWD, )?"(/[^"]*)", ([A-Z_|]+)', trace):
    if re.search(r'O_WRONLY|O_RDWR|O_CREAT', flags):
        writes.add(path)
writes |= set(re.findall(r'(?:mkdir|rename|unlink)(?:at2?)?\((?:AT_FDCWD, )?"(/[^"]*)"', trace))
places = tuple(writable) + ('/dev/', '/sys/devices/')
faults = {
    'system calls outside the filter': sorted(used - allowed),
    'socket families outside the list':
        sorted(set(re.findall(r'socket\((AF_[A-Z0-9]+)', trace)) - families),
    'files written outside the writable folders':
        sorted(w for w in writes if not w.startswith(places)),
}
for what, found in faults.items():
    print(f'{what}: {", ".join(found) if found else "none"}')
print(f'{len(used)} system calls, {trace.count(chr(10))} lines traced')
sys.exit(1 if any(faults.values()) else 0)
EOF
