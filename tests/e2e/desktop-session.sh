#!/usr/bin/env bash
# The phone as a user meets it, on a real X server: the package unpacked into a temporary root and
# its program started from there on Xvfb, with a window manager (openbox), a tray panel (trayer),
# PulseAudio with null devices, a session bus with a keyring and a recording notification server, a
# system bus with a recording logind, and the demo service (TLS provisioning, Kamailio, SIPp). Driven
# with xdotool: sign in with the keyboard and "Save Password", see the tray icon in the panel, put a
# sip: link in the display through xdg-open and call it (an inhibitor lock held during the call
# only), answer an incoming call from the notification, bring the window back with a second start,
# under auto answer take a call whose caller asks for a transfer (a box, and no call to the target
# until Enter on its OK), and quit with Escape, Enter; then start again, signed in automatically, and call the echo line;
# a third start signs in by itself too and the call log holds both calls. Account Login as bob and
# back to alice (only the signed-in user registered, the window back where the dialog was, the
# balance the user's), SIGTERM
# with the login dialog open (ends within 2 s, files written), and Close during a slow provisioning
# reply (no phone window, nothing left registered).
# Screenshots of each step go to the shots folder.
# Usage: desktop-session.sh <build folder> <shots folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/x-desktop.sh"
begin_desktop_test "$1" "$2"
start_x_desktop
# reads USER BALANCE: the phone window reads "Ready : USER" and "Balance:BALANCE USD" to a screen
# reader.
reads() {
  local labels
  labels=$(phone_labels 2>/dev/null) && grep -qx "Ready : $1" <<<"$labels" && grep -qx "Balance:$2 USD" <<<"$labels"
}
reads_or_fail() {
  wait_for 20 reads "$1" "$2" ||
    fail "the phone window does not read \"Ready : $1\" and \"Balance:$2 USD\" ($3): $(phone_labels 2>&1 | tr '\n' ';')"
}

# Sign in with the keyboard, with "Save Password".
start_phone
wait_for 60 xdotool search --onlyvisible --name '^Quarn$' || fail "no login dialog"
shot 1-login
login=$(xdotool search --onlyvisible --name '^Quarn$' | head -n 1)
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
type_account 1234567890 alice alice-secret Tab space Return
wait_for 60 phone_window || fail "the phone window did not open"
reads_or_fail alice 12.50 "signed in"
sleep 2
shot 2-signed-in

# The tray icon appears in the panel: a window of the phone's own embedded at the screen's top right.
wait_for 20 tray_icon || fail "no tray icon in the panel"
shot 3-tray-icon

# A click on the icon hides the window, the next click shows it again.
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
phone=$(phone_window) || fail "no phone window"
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
wait_for 30 grep -q '^inhibit 0 sleep:idle Quarn block' "$scratch/logind.log" || fail "no inhibitor lock during the call"
shot 5-link-called
# Connected for a few seconds, so that the call log shows its duration.
sleep 2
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

# A second start asks the running phone over the session bus to come forward, and ends.
timeout 30 quarn >"$scratch/second.log" 2>&1 || fail "the second start failed: $(cat "$scratch/second.log")"
wait_for 20 phone_window || fail "activation did not bring the window back"
phone=$(phone_window) || fail "no phone window"
xdotool windowactivate --sync "$phone" 2>/dev/null || true

# Under auto answer a caller's call is answered by itself, and the caller then asks (REFER) that the
# call be transferred to a premium-rate number: a box names the target, and nothing is called until
# the user's yes (Enter on its OK). The target is a SIPp callee of its own; the leg is then the
# line's call, and Enter hangs it up.
xdotool key alt+a
udp_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }
target_port=$(udp_port); target_rtp=$(udp_port); transferor_rtp=$(udp_port)
sipp -sf "$root/tests/fixtures/sipp/uas-answer.xml" -i 127.0.0.1 -ci 127.0.0.1 -p "$target_port" -m 1 \
  -key rtpport "$target_rtp" -key codec 0 -key codecname PCMU -nostdin -timeout 90 -trace_msg \
  -message_file "$scratch/target.messages" -trace_err -error_file "$scratch/target.err" >"$scratch/target.log" 2>&1 &
target_pid=$!
sipp "127.0.0.1:$sip_port" -sf "$root/tests/fixtures/sipp/uac-refer.xml" -s alice -i 127.0.0.1 -ci 127.0.0.1 -p 0 -m 1 \
  -key rtpport "$transferor_rtp" -key referto "<sip:19005550100@127.0.0.1:$target_port>" -nostdin -timeout 90 \
  -trace_err -error_file "$scratch/transferor.err" >"$scratch/transferor.log" 2>&1 &
transferor_pid=$!
transfer_box() { xdotool search --onlyvisible --name '^Transfer Request$' 2>/dev/null | head -n 1 | grep .; }
wait_for 30 transfer_box || fail "no box for the caller's transfer request"
sleep 2
shot 7-transfer-request
! grep -q '^INVITE ' "$scratch/target.messages" 2>/dev/null || fail "the transfer target was called without the user's yes"
box=$(transfer_box) || fail "the transfer request's box went away by itself"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 grep -q '^INVITE sip:19005550100@' "$scratch/target.messages" ||
  fail "the user's yes did not call the transfer target"
wait "$transferor_pid" || fail "the transferring caller did not end well (SIPp: $(tail -3 "$scratch/transferor.err" 2>/dev/null))"
sleep 1
shot 7-transferred
phone=$(phone_window) || fail "no phone window"
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
wait "$target_pid" || fail "the transfer leg did not end with Enter (SIPp: $(tail -3 "$scratch/target.err" 2>/dev/null))"
xdotool key alt+a
shot 7-before-exit
# Exit (Escape on the window) writes the stored files. The phone asks "Are you sure you want to
# close the Application?" in a box titled "Confirm to Quit", centred over the window, with OK
# focused: Enter typed at once, before the window manager has moved the keyboard to the box, still
# answers it.
xdotool key Escape
xdotool key Return
wait_for 30 phone_exited || fail "Escape, then Enter at once did not quit"
phone_pid=
for file in account_Quarn.bin CallLog_Quarn.bin contact_Quarn.bin; do
  [ -f "$QUARN_DATA_DIR/$file" ] || fail "exit did not write $file"
done
python3 "$root/tests/e2e/probe.py" saved "$QUARN_DATA_DIR/account_Quarn.bin" || fail "the password was not saved"
shot 8-exited

# Started again, the phone signs in by itself and stays signed in.
signed_in_automatically() {
  start_phone
  wait_for 60 phone_window || fail "the saved account did not open the phone window ($1 start)"
  login_dialog && fail "the login dialog opened although the password was saved ($1 start)"
  wait_for 20 registered alice || fail "alice is not registered after the automatic sign-in ($1 start)"
  sleep 10
  kill -0 "$phone_pid" 2>/dev/null || fail "the phone ended by itself after the automatic sign-in ($1 start)"
  phone_window >/dev/null || fail "the phone window went away after the automatic sign-in ($1 start)"
  registered alice || fail "alice is no longer registered 10 s after the automatic sign-in ($1 start)"
  phone_box >/dev/null && fail "a message box opened by itself after the automatic sign-in ($1 start)"
  python3 "$root/tests/e2e/probe.py" saved "$QUARN_DATA_DIR/account_Quarn.bin" ||
    fail "the saved password was forgotten ($1 start)"
}
signed_in_automatically second
shot 9-signed-in-automatically
# Call the echo line with the keyboard and hang up with Enter.
phone=$(phone_window) || fail "no phone window"
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool type --delay 80 100
xdotool key Return
sleep 6
shot 10-echo-call
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
sleep 2
quit_with_keyboard

# A third start signs in by itself again, and the call log holds both connected calls: the link's
# of the first run and the echo call of the second, each with the time it was connected.
signed_in_automatically third
python3 "$root/tests/e2e/probe.py" dialed "$QUARN_DATA_DIR/CallLog_Quarn.bin" >"$scratch/dialed.txt" ||
  fail "the call log cannot be read"
connected=$(awk '$1 == "100" && $2 ~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/ && $2 != "00:00:00"' "$scratch/dialed.txt" | wc -l)
[ "$connected" -ge 2 ] || fail "the call log does not hold both connected calls: $(tr '\n' ';' <"$scratch/dialed.txt")"

# Account Login as bob, then back to alice: only the signed-in user stays registered, the window reads
# the user's balance, and comes back where the dialog was.
# The phone's menu: a small window of its own (the boxes are wider, the tray icon narrower).
phone_menu() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$phone_pid" 2>/dev/null); do
    (eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" && [ "$WIDTH" -ge 60 ] && [ "$WIDTH" -lt 200 ] &&
      [ "$HEIGHT" -lt 120 ]) && { echo "$window"; return 0; }
  done
  return 1
}
# Account Login, the first item of the menu that the menu button opens (at the tray icon: WAY tray,
# a right click).
account_login() { # button | tray
  local phone icon menu
  phone_box >/dev/null && fail "a message box is open where Account Login is wanted"
  wait_for 20 phone_window || fail "no phone window for Account Login"
  phone=$(phone_window) || fail "no phone window for Account Login"
  if [ "$1" = tray ]; then
    icon=$(tray_icon) || fail "the tray icon went away"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  else
    xdotool windowactivate --sync "$phone" 2>/dev/null || true
    eval "$(xdotool getwindowgeometry --shell "$phone")"
    xdotool mousemove $((X + 109)) $((Y + 445)) click 1
  fi
  wait_for 15 phone_menu || fail "the menu did not open (from the $1)"
  menu=$(phone_menu) || fail "the menu went away"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  xdotool mousemove $((X + 30)) $((Y + 12)) click 1
  wait_for 15 login_dialog || fail "Account Login did not open the login dialog (from the $1)"
  wait_for 10 phone_hidden || fail "the phone window stayed up behind the login dialog"
}
switch_to() {
  local user=$1 password=$2 balance=$3 other=$4 way=$5 dialog x y
  account_login "$way"
  dialog=$(login_dialog) || fail "the login dialog went away"
  xdotool windowmove --sync "$dialog" 120 140 2>/dev/null || xdotool windowmove "$dialog" 120 140 || true
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  x=$X y=$Y
  # Keys typed as the dialog opens were lost now and then: they are typed once it has settled.
  sleep 2
  # The brand pin has the focus with its text selected, and Tab selects the next field's text.
  # Login is clicked with the mouse (Enter starts it at start-up).
  type_account 1234567890 "$user" "$password" Tab
  xdotool mousemove $((x + 194)) $((y + 212)) click 1
  wait_for 60 phone_window || fail "the phone window did not come back after signing in as $user"
  wait_for 20 registered "$user" || fail "$user is not registered after Account Login"
  registered "$other" && fail "$other is still registered after switching to $user"
  reads_or_fail "$user" "$balance" "after switching"
  eval "$(xdotool getwindowgeometry --shell "$(phone_window)")"
  [ "${X#-}" -le $((x + 40)) ] && [ "$X" -ge $((x - 40)) ] && [ "$Y" -le $((y + 40)) ] && [ "$Y" -ge $((y - 40)) ] ||
    fail "the phone window came back at $X,$Y, not where the dialog was ($x,$y)"
}
switch_to bob bob-secret 3.75 alice button
shot 11-signed-in-as-bob
switch_to alice alice-secret 12.50 bob tray
shot 12-back-to-alice

# SIGTERM while Account Login is open: the process ends at once and writes its files.
account_login button
shot 13-account-login-open
touch "$scratch/before-term"
sleep 0.1
started=$(date +%s%N)
kill -TERM "$phone_pid"
while kill -0 "$phone_pid" 2>/dev/null; do
  [ $(($(date +%s%N) - started)) -gt 2000000000 ] && fail "the phone did not end within 2 s of SIGTERM"
  sleep 0.05
done
phone_pid=
for file in account_Quarn.bin CallLog_Quarn.bin contact_Quarn.bin; do
  [ "$QUARN_DATA_DIR/$file" -nt "$scratch/before-term" ] || fail "SIGTERM did not write $file"
done
python3 "$root/tests/e2e/probe.py" saved "$QUARN_DATA_DIR/account_Quarn.bin" || fail "SIGTERM forgot the saved password"

# Close (Alt+F4) during a slow provisioning reply at start-up: no phone window opens afterwards,
# and the engine is shut down: nothing stays registered.
rm -f "$QUARN_DATA_DIR/account_Quarn.bin"
python3 - "$service/accounts.json" <<'PY'
import json, sys
path = sys.argv[1]
accounts = json.load(open(path))
accounts["pins"]["1234567890"]["delay"] = 6
json.dump(accounts, open(path, "w"))
PY
start_phone
wait_for 60 login_dialog || fail "no login dialog once the account file was gone"
login=$(login_dialog) || fail "the login dialog went away"
xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
type_account 1234567890 alice alice-secret Tab Return
# Closed while the slow reply is awaited: a connection to the provisioning server still open a
# second after it was first seen is that request (the connectivity check before it is brief).
provisioning_in_flight() { [ -n "$(ss -Htn state established "( dport = :$https_port )")" ]; }
wait_for 30 provisioning_in_flight || fail "the Login did not ask the provisioning server"
sleep 1
provisioning_in_flight || fail "the provisioning reply came before Close could be pressed"
xdotool key alt+F4
shot 14-closed-while-provisioning
deadline=$((SECONDS + 60))
while kill -0 "$phone_pid" 2>/dev/null; do
  phone_window >/dev/null && fail "the phone window opened after the login dialog was closed"
  [ "$SECONDS" -ge "$deadline" ] && fail "the phone did not end after the login dialog was closed"
  sleep 0.25
done
phone_pid=
registered alice && fail "alice is still registered after the login dialog was closed"
echo "desktop session: signed in with Save Password, tray, link held until Call and called, inhibitor during" \
     "the call only, incoming call answered from the notification, activation, Escape-Enter quit, files" \
     "written; signed in automatically on the next two starts, echo line called, both calls logged;" \
     "Account Login to bob and back; SIGTERM with the login dialog open; Close during a slow provisioning reply"
