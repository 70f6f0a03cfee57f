#!/usr/bin/env bash
# The registrar starts refusing the signed-in account while About is open, on the X desktop of
# x-desktop.sh with the accessibility bus on. The phone signs in as alice with "Save Password" and
# a short re-registration interval; About opens from the Help button; alice's password is changed in
# the registrar's subscriber table, so the next refresh is refused. Nothing shows while About is
# open; once it closes, "Wrong Username/Password " / "Please contact support team" shows (read over
# the accessibility bus, as a screen reader reads it), and its OK ends the program, which writes its
# files first. The next start signs in automatically with the refused password: the same message,
# and the phone gives the automatic sign-in up and forgets the password.
# Usage: desktop-refusal.sh <build folder> <shots folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/x-desktop.sh"
begin_desktop_test "$1" "$2"
start_x_desktop

refused='Wrong Username/Password \nPlease contact support team'
# The registration is refreshed every 10 s.
python3 - "$service/accounts.json" <<'PY'
import json, sys
path = sys.argv[1]
accounts = json.load(open(path))
accounts["pins"]["1234567890"]["members"]["rereg"] = "10"
json.dump(accounts, open(path, "w"))
PY

start_phone
wait_for 60 login_dialog || fail "no login dialog"
login=$(login_dialog) || fail "the login dialog went away"
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
type_account 1234567890 alice alice-secret Tab space Return
wait_for 60 phone_window || fail "the phone window did not open"
wait_for 20 registered alice || fail "alice is not registered"
wait_for 20 accessible_text 'Ready : alice' || fail "the phone window does not read \"Ready : alice\": $(accessible_windows)"

# About, from the Help button at the window's top right.
about_box() { xdotool search --onlyvisible --name '^About Quarn$' | head -n 1; }
phone=$(phone_window) || fail "no phone window"
eval "$(xdotool getwindowgeometry --shell "$phone")"
xdotool mousemove $((X + 208)) $((Y + 15)) click 1
wait_for 20 about_box || fail "the Help button did not open About"
shot 1-about-open

# The registrar refuses from now on. Its binding of alice runs out 10 s after the last refresh it
# accepted: once it has, the refresh was refused.
sqlite3 "$service/subscriber.db" "UPDATE subscriber SET password = 'changed-by-the-service' WHERE username = 'alice'"
wait_for 60 bash -c '! python3 "$0" registered "$1" alice' "$root/tests/e2e/probe.py" "$sip_port" ||
  fail "the registrar still has alice 60 s after her password was changed"
sleep 3
kill -0 "$phone_pid" 2>/dev/null || fail "the phone ended while About was open"
about_box >/dev/null || fail "About went away by itself"
accessible_text "$refused" && fail "the refusal showed while About was open"
shot 2-refused-behind-about

# About closes: the message shows, over the phone window.
touch "$scratch/before-exit"
sleep 0.1
about=$(about_box) || fail "About went away"
# (Keys go to the focused window: one sent to the box itself outlives the box it closes.)
xdotool windowactivate --sync "$about" 2>/dev/null || true
xdotool key Return
wait_for 20 accessible_text "$refused" ||
  fail "no \"Wrong Username/Password\" after About closed; the phone reads: $(accessible_windows)"
kill -0 "$phone_pid" 2>/dev/null || fail "the phone ended before its message was read"
shot 3-refusal-shown
# Its OK ends the program, which writes its files.
box=$(phone_box) || fail "no message box"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 phone_exited || fail "the phone did not end after the refusal's OK"
phone_pid=
for file in account_Quarn.bin CallLog_Quarn.bin contact_Quarn.bin; do
  [ "$QUARN_DATA_DIR/$file" -nt "$scratch/before-exit" ] || fail "the end after the refusal did not write $file"
done
python3 "$root/tests/e2e/probe.py" saved "$QUARN_DATA_DIR/account_Quarn.bin" ||
  fail "the account file lost the saved password at the end after the refusal"
registered alice >/dev/null && fail "alice is registered again after the phone ended"

# Started again, the automatic sign-in is refused too: the message, then the login is given up and
# the password forgotten.
start_phone
wait_for 60 accessible_text "$refused" ||
  fail "the refused automatic sign-in shows no \"Wrong Username/Password\": $(accessible_windows)"
shot 4-automatic-sign-in-refused
box=$(phone_box) || fail "no message box"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 phone_exited || fail "the phone did not give the refused automatic sign-in up"
phone_pid=
python3 "$root/tests/e2e/probe.py" saved "$QUARN_DATA_DIR/account_Quarn.bin" &&
  fail "the refused password is still saved for automatic sign-in"
registered alice >/dev/null && fail "alice is registered after the refused automatic sign-in"
echo "desktop refusal: signed in, refresh refused while About was open, the message shown once About closed," \
     "the program ended with its files written; the refused automatic sign-in given up and the password forgotten"
