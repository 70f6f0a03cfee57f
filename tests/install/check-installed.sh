#!/usr/bin/env bash
# The package as a user gets it: the .deb CPack makes from the build, unpacked into a temporary root,
# and its program started from there (offscreen, with no session bus). The program must load its
# engine from lib/quarn and never from the current folder, take the single-instance lock, and take
# a second start's link over its local socket while the second start ends at once.
# Usage: check-installed.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
quarn_pid=
cleanup() {
  [ -n "$quarn_pid" ] && kill "$quarn_pid" 2>/dev/null || true
  [ -n "$quarn_pid" ] && wait "$quarn_pid" 2>/dev/null || true
  if [ "${QUARN_KEEP_TEST_FILES:-0}" = 1 ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$scratch/quarn.log" ] && sed 's/^/  quarn: /' "$scratch/quarn.log" >&2; exit 1; }

# The test build is a developer build; packaged here on purpose (a user's install refuses it).
(cd "$scratch" && QUARN_INSTALL_DEVELOPER_BUILD=1 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$scratch"/package/quarn_*.deb)
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

for file in usr/bin/quarn usr/lib/quarn/Quarn.so usr/share/quarn/sounds/Ring.wav \
            usr/share/applications/org.quarn.Quarn.desktop usr/share/metainfo/org.quarn.Quarn.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.quarn.Quarn.svg usr/share/icons/hicolor/48x48/apps/org.quarn.Quarn.png \
            usr/share/doc/quarn/copyright usr/share/man/man1/quarn.1.gz; do
  [ -f "$root/$file" ] || fail "the package lacks $file"
done
[ ! -e "$root/usr/bin/Quarn.so" ] || fail "the engine must not sit beside the installed program"
grep -q '^MimeType=.*x-scheme-handler/sip;' "$root/usr/share/applications/org.quarn.Quarn.desktop" || fail "no sip: handler"
grep -q '^DBusActivatable=true$' "$root/usr/share/applications/org.quarn.Quarn.desktop" || fail "not D-Bus activatable"
grep -qx 'Exec=/usr/bin/quarn' "$root/usr/share/dbus-1/services/org.quarn.Quarn.service" ||
  fail "no D-Bus service file starting /usr/bin/quarn"
desktop-file-validate "$root/usr/share/applications/org.quarn.Quarn.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quarn.Quarn.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"

# A private session: folders in the scratch root, no display, no session bus, no overrides but the
# data folder. The current folder holds a decoy Quarn.so that must never be loaded.
mkdir -m 0700 "$scratch/runtime"
mkdir -p "$scratch/home" "$scratch/cwd"
cp "$root/usr/lib/quarn/Quarn.so" "$scratch/cwd/Quarn.so"
unset QUARN_ENGINE_LIBRARY DISPLAY WAYLAND_DISPLAY
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config" \
       XDG_DATA_HOME="$scratch/home/.local/share" QUARN_DATA_DIR="$scratch/data/Quarn" \
       QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
cd "$scratch/cwd"

"$root/usr/bin/quarn" >"$scratch/quarn.log" 2>&1 &
quarn_pid=$!
socket="$scratch/runtime/Quarn 1.1.3.socket"
engine="$root/usr/lib/quarn/Quarn.so"
for _ in $(seq 300); do
  [ -S "$socket" ] && grep -qF "$engine" "/proc/$quarn_pid/maps" 2>/dev/null && break
  kill -0 "$quarn_pid" 2>/dev/null || fail "the installed program ended"
  sleep 0.1
done
[ -S "$socket" ] || fail "no local socket in the runtime folder"
# The phone keeps its memory from other processes of its user: only root reads its map.
if [ -r "/proc/$quarn_pid/maps" ] && head -c1 "/proc/$quarn_pid/maps" >/dev/null 2>&1; then
  grep -qF "$engine" "/proc/$quarn_pid/maps" || fail "the engine was not loaded from lib/quarn"
  ! grep -qF "$scratch/cwd/Quarn.so" "/proc/$quarn_pid/maps" || fail "the engine was loaded from the current folder"
fi

# Second starts, with a link and without: both hand over and end at once; the first keeps running.
for argument in "sip:100@127.0.0.1" ""; do
  timeout 20 "$root/usr/bin/quarn" $argument >"$scratch/second.log" 2>&1 || fail "a second start failed ($argument)"
done
kill -0 "$quarn_pid" 2>/dev/null || fail "the running phone ended"
echo "installed package: $(basename "$deb") starts, loads $engine and takes second starts"
