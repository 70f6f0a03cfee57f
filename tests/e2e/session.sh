# What the desktop-session tests share. Source it after setting $root; begin_session_test SHOTS then
# makes the scratch folder and the shots folder and stops the phone, the session (every PID in
# session_pids) and the demo service, when started, as the script ends (the scratch folder is kept
# with QUARN_KEEP_TEST_FILES=1). The script defines shot NAME and fail TEXT for its desktop.

begin_session_test() {
  shots=$1
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  scratch=$(mktemp -d)
  session_pids=()
  phone_pid=
  trap end_session_test EXIT
  # Stopped from outside (a test time-out): the session and the service stop with it.
  trap 'exit 143' TERM INT HUP
}
end_session_test() {
  [ -n "$phone_pid" ] && kill "$phone_pid" 2>/dev/null || true
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  if declare -F stop_demo_service >/dev/null; then stop_demo_service; fi
  wait 2>/dev/null || true
  if [ "${QUARN_KEEP_TEST_FILES:-0}" = 1 ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}

# wait_for SECONDS COMMAND...: polls the command until it succeeds; bounded, for a loaded machine.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.25
  done
}

# A session bus of the test's own, exported to what starts later.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$scratch/bus" >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 30 test -s "$scratch/bus" || fail "no session bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# PulseAudio with a null sink and source in the runtime folder.
start_pulseaudio() {
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --load=module-native-protocol-unix \
    --load=module-null-sink --load=module-null-source >"$scratch/pulseaudio.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 pactl info || fail "PulseAudio did not start"
}

# PipeWire in its place: the server, WirePlumber and its PulseAudio service, with a null sink and
# a null source as defaults; needs the session bus.
start_pipewire() {
  local program
  for program in pipewire wireplumber pipewire-pulse; do
    XDG_STATE_HOME="$scratch/pipewire-state" "$program" >"$scratch/$program.log" 2>&1 &
    session_pids+=($!)
    [ "$program" = pipewire ] && { wait_for 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"; }
  done
  wait_for 30 pactl info || fail "PipeWire's PulseAudio service did not start: $(tail -5 "$scratch/pipewire-pulse.log")"
  pactl load-module module-null-sink sink_name=null >/dev/null
  pactl load-module module-null-sink media.class=Audio/Source/Virtual sink_name=source.null >/dev/null
  # WirePlumber makes them the defaults a moment after they appear.
  wait_for 30 pipewire_defaults || fail "WirePlumber did not take the null devices as defaults"
}
pipewire_defaults() { [ "$(pactl get-default-sink)" = null ] && [ "$(pactl get-default-source)" = source.null ]; }
# The sound server the test asks for: PipeWire with QUARN_TEST_SOUND_SERVER=pipewire (as the sound
# tests choose theirs), else PulseAudio.
start_sound_server() {
  if [ "${QUARN_TEST_SOUND_SERVER:-}" = pipewire ]; then start_pipewire; else start_pulseaudio; fi
}

# Xvfb on a free display number, exported as DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 test -s "$scratch/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$scratch/display")"
}
