#!/usr/bin/env bash
# Quitting after a call, many times in a row, through the real program on the X desktop of
# x-desktop.sh with the accessibility bus on: each start signs in as alice from the login dialog,
# calls the echo line, hangs up with Enter and, while the call's end is handled, quits with Escape
# and Enter on "Confirm to Quit", each a fraction of a second after the one before. Each quit must
# end the process within 2 s of the Enter, and after the Enter the phone must neither ask the
# provisioning server again, nor start its engine again, nor send a REGISTER that signs in (only the
# un-REGISTER of the shutdown may go out). The phone runs under strace, which records its folder
# creations (every engine start makes a private folder), its connections and what it sends.
# During the first call a screen reader's walk (AT-SPI) hears each Alt key as its button's key
# binding and meets no field holding the account.
# Usage: desktop-quits.sh <build folder> <shots folder> [quits, default 10]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
quits=${3:-10}
. "$root/tests/e2e/x-desktop.sh"
begin_desktop_test "$1" "$2"
start_x_desktop

# The provisioning requests the server has had so far (the balance queries go to the same server).
requests() { cat "$service"/provisioning/requests/*.json 2>/dev/null | grep -c '"target": "/provisioning"' || true; }
# What the traced phone did after the time of day $1 (HH:MM:SS.micro), from the strace log $2.
after() { awk -v from="$1" '{ split($0, f, " "); t = (f[1] ~ /^[0-9]+$/) ? f[2] : f[1]; if (t >= from) print }' "$2"; }

command -v strace >/dev/null || fail "strace is missing (scripts/setup installs it)"
# strace stops the phone only at the calls it records where the kernel lets it filter them.
filter=--seccomp-bpf
strace -f "$filter" -e trace=mkdir -o /dev/null true 2>/dev/null || filter=

for ((quit = 1; quit <= quits; quit++)); do
  trace="$scratch/strace.$quit"
  strace -f $filter -tt -s 4096 -e trace=mkdir,mkdirat,connect,sendto,sendmsg -o "$trace" \
    quarn >>"$scratch/quarn.log" 2>&1 &
  tracer=$!
  wait_for 20 pgrep -P "$tracer" || fail "quit $quit: the phone did not start"
  phone_pid=$(pgrep -P "$tracer")
  sign_in_from_dialog "quit $quit"

  # The echo line, hung up with Enter.
  phone=$(phone_window) || fail "quit $quit: no phone window"
  xdotool windowactivate --sync "$phone" 2>/dev/null || true
  xdotool type --delay 60 100
  xdotool key Return
  wait_for 20 accessible_text 'Connected...' || fail "quit $quit: the echo line did not answer: $(phone_labels 2>&1 | tr '\n' ';')"
  sleep 1
  if [ "$quit" = 1 ]; then
    shot 1-in-the-call
    # A screen reader hears each Alt key as its button's key binding, and meets no field that holds
    # the account: the login dialog is gone, and the phone window keeps none in view.
    /usr/bin/python3 "$root/tests/e2e/accessible.py" tree "$phone_pid" >"$scratch/tree.txt" ||
      fail "the phone is not on the accessibility bus"
    grep -qP '^check box\tPlace call on hold\tAlt\+H\t' "$scratch/tree.txt" ||
      fail "the hold button's key binding is not Alt+H: $(grep -i hold "$scratch/tree.txt")"
    grep -qP '^check box\tLine 3\tAlt\+3\t' "$scratch/tree.txt" || fail "line 3's key binding is not Alt+3"
    grep -qP '^push button\tHang Up\tAlt\+E\t' "$scratch/tree.txt" || fail "hang up's key binding is not Alt+E"
    grep -q '1234567890' "$scratch/tree.txt" && fail "the brand pin is in the accessible tree: $(grep 1234567890 "$scratch/tree.txt")"
    grep -qP '^(text|password text)\t' "$scratch/tree.txt" && fail "a text field is in the accessible tree: $(grep -P '^(text|password text)\t' "$scratch/tree.txt")"
  fi
  # Enter hangs up; Escape and Enter follow at a user's pace, while the call's end is handled.
  before=$(requests)
  xdotool key Return
  sleep 0.$((RANDOM % 5))
  xdotool key Escape
  sleep 0.$((RANDOM % 3))
  confirmed=$(date +%H:%M:%S.%6N)
  started=$(date +%s%N)
  xdotool key Return
  while kill -0 "$phone_pid" 2>/dev/null; do
    if [ $(($(date +%s%N) - started)) -gt 2000000000 ]; then
      shot "quit-$quit-slow"
      fail "quit $quit: the phone did not end within 2 s of the confirmation"
    fi
    sleep 0.05
  done
  wait "$tracer" || fail "quit $quit: the phone ended with status $?"
  phone_pid=
  took=$((($(date +%s%N) - started) / 1000000))
  [ "$(requests)" = "$before" ] || fail "quit $quit: a provisioning request after the confirmation"
  late=$(after "$confirmed" "$trace")
  grep -q 'quarn-engine-' <<<"$late" && fail "quit $quit: the engine started again after the confirmation"
  # A REGISTER that signs in: any REGISTER that does not ask for expiry 0.
  grep -a 'REGISTER sip:' <<<"$late" | grep -aivE 'expires(: |=)0([^0-9]|$)' | grep -q . &&
    fail "quit $quit: a REGISTER after the confirmation: $(grep -a 'REGISTER sip:' <<<"$late" | head -c 600)"
  echo "quit $quit: ended $took ms after the confirmation"
done
echo "desktop quits: $quits quits after a call, each within 2 s, with no sign-in on the way out"
