#!/usr/bin/env bash
# What a caller hears while a call is being set up, through the real program on the X desktop of
# x-desktop.sh: the phone's playback is recorded from the monitor of the sound server's null sink
# (parec) while it calls three far ends of the test's own, each a SIPp peer the demo service routes
# a number to, and tests/e2e/tones.py compares each recording with the phone's own sound files.
# - 180: a far end that rings without early media. The caller hears the ringback (ringback.wav's
#   tone pair, its bursts as long as the file's, a pause between them), and Enter cancels the call.
# - 486: a busy far end. The status line says "Busy" and the busy tone (busy.wav) sounds once.
# - 183: a far end that rings, then sends early media (a 183 with SDP and a 900 Hz tone as RTP). The
#   ringback heard at first gives way to the far end's tone, and does not come back.
# On PulseAudio, or on PipeWire with QUARN_TEST_SOUND_SERVER=pipewire. Screenshots of each step go
# to the shots folder.
# Usage: desktop-tones.sh <build folder> <shots folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/x-desktop.sh"
begin_desktop_test "$1" "$2"

# The far ends, listening before the demo service picks its ports.
udp_port() { python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }
listens() { [ -n "$(ss -Hlnu "sport = :$1")" ]; }
# peer NUMBER SCENARIO: a SIPp callee for one call, reached by dialling NUMBER; its PID in
# peer_pids[NUMBER]. It runs in its own folder (the early media peer's sound is read from there).
declare -A peer_pids
demo_lines=()
peer() {
  local number=$1 scenario=$2 port
  port=$(udp_port)
  mkdir -p "$scratch/peer-$number"
  (cd "$scratch/peer-$number" && exec sipp -sf "$root/tests/fixtures/sipp/$scenario" -i 127.0.0.1 -ci 127.0.0.1 -p "$port" \
    -m 1 -nostdin -timeout 120 -trace_err -error_file errors.log >sipp.log 2>&1) &
  peer_pids[$number]=$!
  session_pids+=($!)
  demo_lines+=("$number=$port")
  wait_for 15 listens "$port" || fail "the SIPp peer for $number did not start: $(cat "$scratch/peer-$number/sipp.log")"
}
mkdir -p "$scratch/peer-183"
python3 "$root/tests/e2e/tones.py" ulaw 30 900 "$scratch/peer-183/far-end.ulaw"
peer 180 uas-ring.xml
peer 486 uas-busy.xml
peer 183 uas-early-media.xml
# peer_ended NUMBER: the peer's call went as its scenario says.
peer_ended() {
  wait "${peer_pids[$1]}" ||
    fail "the far end of $1 did not end well (SIPp: $(tail -5 "$scratch/peer-$1/errors.log" 2>/dev/null))"
}

start_x_desktop
sounds="$installed/usr/share/quarn/sounds"
monitor="$(pactl get-default-sink).monitor"

start_phone
sign_in_from_dialog
phone=$(phone_window) || fail "no phone window"

# dial NUMBER RECORDING: types NUMBER and, once its key sounds have played, starts recording the
# phone's playback into RECORDING and presses Enter.
recorder=
recorded() { [ "$(stat -c %s "$scratch/$1.raw")" -ge 1600 ]; }
dial() {
  xdotool windowactivate --sync "$phone" 2>/dev/null || true
  xdotool type --delay 60 "$1"
  sleep 1
  parec -d "$monitor" --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 \
    >"$scratch/$2.raw" 2>"$scratch/$2.parec.log" &
  recorder=$!
  session_pids+=($recorder)
  # The recording has begun once the first samples are in (the monitor records silence too).
  wait_for 10 recorded "$2" || fail "the recording of the $2 did not begin: $(cat "$scratch/$2.parec.log")"
  xdotool key Return
}
# stop_recording NAME: stops the recorder, which must have recorded something.
stop_recording() {
  kill -INT "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  [ -s "$scratch/$1.raw" ] || fail "nothing was recorded of the $1 (parec: $(cat "$scratch/$1.parec.log"))"
}
# hears CHECK NAME ARGUMENTS...: tones.py CHECK finds in the recording NAME what it looks for.
hears() {
  local check=$1 recording=$2
  shift 2
  python3 "$root/tests/e2e/tones.py" "$check" "$scratch/$recording.raw" "$@" >"$scratch/$recording.heard" 2>&1 ||
    fail "$(cat "$scratch/$recording.heard")"
  cat "$scratch/$recording.heard"
}
ready_again() { wait_for 20 accessible_text 'Ready : alice' || fail "not ready again after the $1: $(phone_labels 2>&1 | tr '\n' ';')"; }

# 180 without early media: two bursts of the ringback, and the pause between them; Enter cancels.
dial 180 ringback
wait_for 5 accessible_text 'Ringing...' || fail "the far end's 180 did not show: $(phone_labels 2>&1 | tr '\n' ';')"
shot 1-ringing
sleep 8
stop_recording ringback
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
peer_ended 180
hears ringback ringback "$sounds/ringback.wav"
ready_again "cancelled call"

# 486: "Busy" on the status line and the busy tone, once, which has ended by the time the ready
# text is back (a second later, for a tone that came late on a busy machine).
dial 486 busy
wait_for 5 accessible_text 'Busy' || fail "the status line did not say Busy: $(phone_labels 2>&1 | tr '\n' ';')"
shot 2-busy
ready_again "busy far end"
sleep 1
stop_recording busy
peer_ended 486
hears busy busy "$sounds/busy.wav"

# 180, then a 183 with early media a second later: the far end's tone replaces the ringback, past
# the time the ringback's next burst would have come.
dial 183 early-media
sleep 3
shot 3-early-media
sleep 5.5
stop_recording early-media
xdotool windowactivate --sync "$phone" 2>/dev/null || true
xdotool key Return
peer_ended 183
hears early early-media "$sounds/ringback.wav" 900
ready_again "call with early media"
quit_with_keyboard
echo "desktop tones: ringback on a 180, the busy tone on a 486, early media in place of the ringback"
