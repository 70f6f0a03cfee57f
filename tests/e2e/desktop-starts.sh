#!/usr/bin/env bash
# Repeated starts on the X desktop of x-desktop.sh with the accessibility bus on, as a desktop with a
# screen reader has it: a listener reads what each accessibility event is about, and each start
# waits with the login dialog up while a screen reader's walk reads every window, then closes the
# dialog as a user does (Alt+F4 through the window manager). The phone
# must neither end by itself nor leave a sanitizer's report in its output, and every start must end
# with status 0. Run on the sanitized build, the sanitizers' options come from the environment.
# Usage: desktop-starts.sh <build folder> <shots folder> [starts, default 20]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
starts=${3:-20}
. "$root/tests/e2e/x-desktop.sh"
begin_desktop_test "$1" "$2"
start_x_desktop
# A screen reader's listener, reading what each event is about.
/usr/bin/python3 "$root/tests/e2e/accessible.py" listen >"$scratch/screen-reader.log" 2>&1 &
session_pids+=($!)

sanitizer_report() { grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$scratch/quarn.log"; }

for ((start = 1; start <= starts; start++)); do
  echo "=== start $start" >>"$scratch/quarn.log"
  start_phone
  if ! wait_for 90 login_dialog; then
    phone_exited || fail "start $start: no login dialog"
    status=0
    wait "$phone_pid" || status=$?
    fail "start $start: the phone ended with status $status before its login dialog showed"
  fi
  # The dialog reaches the bus as a dialog named by its title, its status label read by its text.
  wait_for 30 bash -c '"$0" "$1" windows "$2" | grep -q "^dialog	Quarn$"' /usr/bin/python3 \
    "$root/tests/e2e/accessible.py" "$phone_pid" ||
    fail "start $start: the login dialog is not on the accessibility bus: $(accessible_windows 2>&1)"
  sleep 1
  accessible_windows >/dev/null 2>&1 || true
  phone_exited && fail "start $start: the phone ended by itself while the login dialog was up"
  sanitizer_report && fail "start $start: a sanitizer reported"
  [ "$start" = 1 ] && shot 1-login-on-the-accessibility-bus
  # (Keys go to the focused window: one sent to the dialog itself outlives the dialog it closes.)
  dialog=$(login_dialog) || fail "start $start: the login dialog went away"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key alt+F4
  wait_for 30 phone_exited || fail "start $start: closing the login dialog did not end the phone"
  status=0
  wait "$phone_pid" || status=$?
  phone_pid=
  sanitizer_report && fail "start $start: a sanitizer reported"
  [ "$status" = 0 ] || fail "start $start: the phone ended with status $status"
done
grep -q '^event window:activate' "$scratch/screen-reader.log" || fail "the screen reader heard no window activated"
echo "desktop starts: $starts starts with the accessibility bus on, each ended cleanly from its login dialog"
