# What the desktop-session tests share. Source it after setting $scratch, the session_pids array and
# a fail function.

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

# Xvfb on a free display number, exported as DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 test -s "$scratch/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$scratch/display")"
}
