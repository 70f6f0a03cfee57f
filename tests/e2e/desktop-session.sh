#!/usr/bin/env bash
# The phone as a user meets it, on a real X server: the package unpacked into a temporary root and
# its program started from there on Xvfb, with a window manager (openbox), a tray panel (trayer),
# PulseAudio with null devices, a session bus with a recording notification server, a system bus
# with a recording logind, and the demo service (TLS provisioning, Kamailio, SIPp). Driven with
# xdotool: sign in with the keyboard, see the tray icon in the panel, put a sip: link in the display
# through xdg-open and call it (an inhibitor lock held during the call only), answer an incoming
# call from the notification, bring the window back with a second start, and exit. Screenshots of
# each step go to the shots folder.
# Usage: desktop-session.sh <build folder> <shots folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shots=$2
mkdir -p "$shots"
rm -f "$shots"/*.png
scratch=$(mktemp -d)
session_pids=()
phone_pid=

. "$root/tests/fixtures/demo-service.sh"
cleanup() {
  [ -n "$phone_pid" ] && kill "$phone_pid" 2>/dev/null || true
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  stop_demo_service
  wait 2>/dev/null || true
  if [ "${QUARN_KEEP_TEST_FILES:-0}" = 1 ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*" >&2
  shot failure
  for log in "$scratch"/quarn.log "$scratch"/notifications.log "$scratch"/logind.log; do [ -f "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}
. "$root/tests/e2e/session.sh"
# The process has ended.
phone_exited() { ! kill -0 "$phone_pid" 2>/dev/null; }
# The login dialog and the phone window are both titled "Quarn"; the phone window is the tall one.
phone_window() {
  local window
  for window in $(xdotool search --onlyvisible --name '^Quarn$'); do
    (eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$HEIGHT" -gt 300 ]) && { echo "$window"; return 0; }
  done
  return 1
}
phone_hidden() { ! phone_window; }

# The package, installed into a temporary root.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
  fail "cpack: $(tail -5 "$scratch/cpack.log")"
installed="$scratch/root"
dpkg-deb -x "$(ls "$scratch"/package/quarn_*.deb)" "$installed"

start_demo_service "$scratch/service" >/dev/null

# A private desktop session.
mkdir -m 0700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config" \
       XDG_DATA_HOME="$scratch/home/.local/share" XDG_DATA_DIRS="$installed/usr/share:/usr/share" \
       QUARN_DATA_DIR="$scratch/home/.local/share/Quarn" PATH="$installed/usr/bin:$PATH"
unset QUARN_ENGINE_LIBRARY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
session_pids+=($!)
wait_for 30 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$scratch/display")"
start_session_bus
start_pulseaudio
openbox >"$scratch/openbox.log" 2>&1 &
session_pids+=($!)
trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$scratch/trayer.log" 2>&1 &
session_pids+=($!)
wait_for 30 xdotool search --class trayer || fail "trayer did not start"
"$build/bin/quarn_notification_server" --invoke answer >"$scratch/notifications.log" 2>&1 &
session_pids+=($!)
# A system bus of the session's own, where a recording logind sees the phone's inhibitor locks.
dbus-daemon --session --nofork --print-address=3 3>"$scratch/system-bus" >/dev/null 2>&1 &
session_pids+=($!)
wait_for 30 test -s "$scratch/system-bus" || fail "no system bus"
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$scratch/system-bus")
"$build/bin/quarn_logind_recorder" >"$scratch/logind.log" 2>&1 &
session_pids+=($!)
xdg-mime default org.quarn.Quarn.desktop x-scheme-handler/sip

# Sign in with the keyboard.
quarn >"$scratch/quarn.log" 2>&1 &
phone_pid=$!
wait_for 60 xdotool search --onlyvisible --name '^Quarn$' || fail "no login dialog"
shot 1-login
login=$(xdotool search --onlyvisible --name '^Quarn$' | head -n 1)
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
xdotool type --delay 40 1234567890
xdotool key Tab
xdotool type --delay 40 alice
xdotool key Tab
xdotool type --delay 40 alice-secret
xdotool key Return
wait_for 60 phone_window || fail "the phone window did not open"
sleep 2
shot 2-signed-in

# The tray icon appears in the panel: a window of the phone's own embedded at the screen's top right.
tray_icon() {
  local window
  for window in $(xdotool search --onlyvisible --class quarn); do
    (eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$Y" -lt 40 ] && [ "$HEIGHT" -le 40 ]) &&
      { echo "$window"; return 0; }
  done
  return 1
}
wait_for 20 tray_icon || fail "no tray icon in the panel"
shot 3-tray-icon

# A click on the icon hides the window, the next click shows it again.
click_tray() {
  local icon
  icon=$(tray_icon) || return 1
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
click_tray || fail "the tray icon went away"
wait_for 20 phone_hidden || fail "a click on the tray icon did not hide the window"
shot 4-hidden-by-tray
click_tray || fail "the tray icon went away"
wait_for 20 phone_window || fail "a second click on the tray icon did not show the window"

# A sip: link reaches the running phone, which puts the number in its display and waits: the call
# starts with the user's Enter (the echo line answers), and the next Enter ends it.
# While the call is connected the phone holds an inhibitor lock, and lets it go when the call ends.
xdg-open "sip:100@127.0.0.1" >"$scratch/xdg-open.log" 2>&1 || fail "xdg-open: $(cat "$scratch/xdg-open.log")"
sleep 3
shot 5-link-waits-for-call
! grep -q '^inhibit' "$scratch/logind.log" || fail "the link was dialled without the user's Call"
phone=$(phone_window)
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
wait_for 30 grep -q '^inhibit 0 sleep:idle Quarn block' "$scratch/logind.log" || fail "no inhibitor lock during the call"
shot 5-link-called
xdotool key Return
wait_for 30 grep -q '^release 0' "$scratch/logind.log" || fail "the inhibitor lock outlived the call"

# An incoming call while the window is minimized: a notification, answered from it.
xdotool windowminimize --sync "$phone" 2>/dev/null || xdotool windowminimize "$phone"
wait_for 20 phone_hidden || fail "the window did not minimize"
echo_rtp=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
sipp "127.0.0.1:$sip_port" -sf "$root/tests/fixtures/sipp/uac-hangup.xml" -s alice -i 127.0.0.1 -ci 127.0.0.1 -p 0 -m 1 \
  -key rtpport "$echo_rtp" -key hold_ms 1500 -nostdin -timeout 60 -trace_err -error_file "$scratch/caller.err" \
  >"$scratch/caller.log" 2>&1 &
caller_pid=$!
wait_for 30 grep -q '^notify .*answer Answer decline Decline' "$scratch/notifications.log" || fail "no notification"
shot 6-notification
wait "$caller_pid" || fail "the incoming call was not answered (SIPp: $(tail -3 "$scratch/caller.err" 2>/dev/null))"
wait_for 20 grep -q '^close ' "$scratch/notifications.log" || fail "the notification was not withdrawn"

# Exit (Escape on the window) writes the stored files.
# A second start asks the running phone over the session bus to come forward, and ends.
timeout 30 quarn >"$scratch/second.log" 2>&1 || fail "the second start failed: $(cat "$scratch/second.log")"
wait_for 20 phone_window || fail "activation did not bring the window back"
phone=$(phone_window)
xdotool windowactivate --sync "$phone" 2>/dev/null || true
shot 7-before-exit
xdotool key Escape
# The phone asks "Are you sure you want to close the Application?" in a box titled "Confirm to Quit",
# centred over the window, with OK focused: Enter typed at once, before the window manager has
# moved the keyboard to the box, still answers it.
xdotool key Return
wait_for 30 phone_exited || fail "Escape, then Enter at once did not quit"
phone_pid=
for file in account_Quarn.bin CallLog_Quarn.bin contact_Quarn.bin; do
  [ -f "$QUARN_DATA_DIR/$file" ] || fail "exit did not write $file"
done
shot 8-exited
echo "desktop session: signed in, tray, link called, incoming call answered from the notification, files written"
