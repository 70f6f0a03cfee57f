#!/usr/bin/env bash
# The phone in a Wayland session: a headless Weston (pixman renderer, so its screenshooter has
# pictures to take) in a private runtime folder, with a session bus and PulseAudio with null
# devices. The program itself starts as a native Wayland client (its toplevel carries the desktop
# entry's name as app_id) and shows its login dialog; a termination request ends it cleanly. The
# windows' journeys (automatic sign-in, a call through the window and its end, the side windows
# opened and closed) run on the same compositor, driven from inside (Weston has no way to inject
# input). Screenshots go to the shots folder.
# Usage: wayland-session.sh <build folder> <shots folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
. "$root/tests/e2e/session.sh"
begin_session_test "$2"
shot() {
  (cd "$scratch/shooter" && rm -f ./*.png && weston-screenshooter >/dev/null 2>&1 && mv ./*.png "$shots/$1.png") || true
}
fail() {
  echo "FAIL: $*" >&2
  shot failure
  for log in "$scratch"/weston.log "$scratch"/quarn.log; do
    [ -f "$log" ] && tail -n 20 "$log" | sed "s|^|  $(basename "$log"): |" >&2
  done
  exit 1
}

mkdir -m 0700 "$scratch/runtime"
mkdir -p "$scratch/home" "$scratch/shooter"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QUARN_DATA_DIR="$scratch/home/Quarn"
unset DISPLAY QUARN_ENGINE_LIBRARY
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --idle-time=0 --debug \
  --socket=wayland-quarn >"$scratch/weston.log" 2>&1 &
session_pids+=($!)
wait_for 30 test -S "$XDG_RUNTIME_DIR/wayland-quarn" || fail "Weston did not start"
# By its full path: the journeys' own fixtures give them runtime folders of their own.
export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/wayland-quarn" QT_QPA_PLATFORM=wayland
# A headless Weston has no seat; Qt 6.4's Wayland text input then crashes on the first text cursor
# it draws. A desktop session always has a seat: only this compositor needs Qt's input context off.
export QT_IM_MODULE=none
start_session_bus
start_pulseaudio

# The program, a native Wayland client named after its desktop entry.
WAYLAND_DEBUG=client "$build/bin/quarn" >"$scratch/quarn.log" 2>&1 &
phone_pid=$!
wait_for 60 grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org.quarn.Quarn")' "$scratch/quarn.log" ||
  fail "no Wayland toplevel named org.quarn.Quarn"
grep -q 'xdg_toplevel@[0-9]*\.set_title("Quarn")' "$scratch/quarn.log" || fail "the login dialog has no title"
sleep 2
shot 1-login
kill -TERM "$phone_pid"
wait_for 30 sh -c "! kill -0 $phone_pid" || fail "the phone did not end on a termination request"
wait "$phone_pid" || fail "the phone ended with status $?"
phone_pid=

# The windows' journeys on the same compositor, with a screenshot every two seconds meanwhile.
( n=2; while :; do sleep 2; shot "$n-journeys"; n=$((n + 1)); done ) &
session_pids+=($!)
# They start their own servers; a second PulseAudio on this session bus would not start.
for test in tst_phonewindow_calls tst_sidewindowpair; do
  (cd "$scratch" && env -u DBUS_SESSION_BUS_ADDRESS "$build/bin/$test" >"$scratch/$test.log" 2>&1) ||
    { sed "s|^|  $test: |" "$scratch/$test.log" | grep -E 'FAIL|Loc|Actual|Expected' >&2; fail "$test on Wayland"; }
done
echo "Wayland session: native client with its app_id, login dialog shown, clean end; sign-in, call, side windows"
