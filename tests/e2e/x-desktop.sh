# The X desktop the phone meets in the desktop tests, and how a test finds its windows. Source it
# after setting $root; begin_desktop_test BUILD SHOTS sets up the test's frame, and
# start_x_desktop installs the package into a temporary root and starts the demo service, Xvfb, a
# session bus with a keyring and a recording notification server, PulseAudio (PipeWire with
# QUARN_TEST_SOUND_SERVER=pipewire) with null devices, openbox, a tray panel (trayer), a system bus
# with a recording logind, and the accessibility bus.
. "$root/tests/fixtures/demo-service.sh"
. "$root/tests/e2e/session.sh"
# The process has ended.
phone_exited() { ! kill -0 "$phone_pid" 2>/dev/null; }
# The login dialog (320 x 240) and the phone window (272 x 502) are both titled "Quarn", and so,
# for a moment, is the tray icon's window before the panel takes it in.
# xdotool gives up when a window goes away while it looks: a miss is tried again.
quarn_window() { # tall | short
  local window try
  for try in 1 2 3; do
    for window in $(xdotool search --onlyvisible --name '^Quarn$' 2>/dev/null); do
      (eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" &&
        if [ "$1" = tall ]; then [ "$HEIGHT" -gt 300 ]; else [ "$HEIGHT" -le 300 ] && [ "$HEIGHT" -ge 200 ]; fi) &&
        { echo "$window"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
phone_window() { quarn_window tall; }
# A message box of the phone's: a window of its own, wider than the menu and lower than the dialog.
phone_box() {
  local window try
  for try in 1 2 3; do
    for window in $(xdotool search --onlyvisible --pid "$phone_pid" 2>/dev/null); do
      (eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" && [ "$WIDTH" -ge 200 ] &&
        [ "$HEIGHT" -lt 200 ]) && { echo "$window"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
login_dialog() { quarn_window short; }
phone_hidden() { ! phone_window; }
# type_account PIN USER PASSWORD KEYS...: fills the login dialog's fields from the brand pin on,
# then presses KEYS.
type_account() {
  xdotool type --delay 40 "$1"
  xdotool key Tab
  xdotool type --delay 40 "$2"
  xdotool key Tab
  xdotool type --delay 40 "$3"
  shift 3
  xdotool key "$@"
}
# sign_in_from_dialog [WHERE]: signs in as alice from the login dialog, once it shows, with the
# keyboard and without saving the password, and waits until the phone window reads "Ready : alice";
# a failure names WHERE ("quit 3: ...").
sign_in_from_dialog() {
  local where=${1:+$1: } login
  wait_for 60 login_dialog || fail "${where}no login dialog"
  login=$(login_dialog) || fail "${where}the login dialog went away"
  xdotool windowactivate --sync "$login" 2>/dev/null || xdotool windowfocus --sync "$login"
  type_account 1234567890 alice alice-secret Return
  wait_for 60 phone_window || fail "${where}the phone window did not open"
  wait_for 20 accessible_text 'Ready : alice' || fail "${where}not signed in: $(phone_labels 2>&1 | tr '\n' ';')"
}
# registered USER: the registrar relays an OPTIONS for USER to a phone that answers it.
registered() { python3 "$root/tests/e2e/probe.py" registered "$sip_port" "$1"; }
start_phone() {
  quarn >>"$scratch/quarn.log" 2>&1 &
  phone_pid=$!
}
# Quits with the keyboard: Escape on the phone window, then Enter on "Are you sure you want to close
# the Application?" (OK is the default button). The box is any small window of the phone's.
quit_with_keyboard() {
  local phone
  phone=$(phone_window) || fail "no phone window to quit"
  xdotool windowactivate --sync "$phone" 2>/dev/null || true
  xdotool key Escape
  wait_for 60 confirm_exit || fail "the phone did not exit"
  phone_pid=
}
confirm_exit() {
  kill -0 "$phone_pid" 2>/dev/null || return 0
  local window icon
  icon=$(tray_icon) || true
  for window in $(xdotool search --onlyvisible --pid "$phone_pid" 2>/dev/null); do
    [ "$window" = "$icon" ] && continue
    if (eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$HEIGHT" -lt 200 ]); then
      xdotool windowactivate --sync "$window" 2>/dev/null || true
      # Typed to the focused window, not with --window: xdotool sends a key to a named window
      # through the X server only while that window has the focus, and asks again for the release.
      # The press closes the box, the focus moves, the release goes elsewhere, and the server
      # keeps Return held down, repeating it into every window that has the focus later.
      xdotool key Return
    fi
  done
  return 1
}

# The tray icon in the panel: a window of the phone's own embedded at the screen's top right.
tray_icon() {
  local window try
  for try in 1 2 3; do
    for window in $(xdotool search --onlyvisible --class quarn 2>/dev/null); do
      (eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" && [ "$Y" -lt 40 ] && [ "$HEIGHT" -le 40 ]) &&
        { echo "$window"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# A click on the tray icon.
click_tray() {
  local icon
  icon=$(tray_icon) || return 1
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}


# Openbox has taken the screen over (it names its check window on the root window).
window_manager_runs() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The tray panel. Now and then a trayer started on a busy machine never maps its window; one that
# has not shown in 10 s is ended and started again, up to three times.
start_tray_panel() {
  local try panel
  for try in 1 2 3; do
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true >>"$scratch/trayer.log" 2>&1 &
    panel=$!
    session_pids+=($panel)
    wait_for 10 xdotool search --class trayer && return 0
    echo "trayer try $try: no panel after 10 s" >>"$scratch/trayer.log"
    kill "$panel" 2>/dev/null || true
  done
  fail "trayer did not start: $(tail -5 "$scratch/trayer.log")"
}

start_x_desktop() {
  # The package, installed into a temporary root: a developer build, so that the demo service's
  # overrides reach it.
  (cd "$scratch" && QUARN_INSTALL_DEVELOPER_BUILD=1 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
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

  start_xvfb
  start_session_bus
  # The keyring that keeps the saved password's key, unlocked as a desktop login does.
  printf 'quarn-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$scratch/keyring.log" 2>&1 &
  session_pids+=($!)
  start_sound_server
  openbox >"$scratch/openbox.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 window_manager_runs || fail "openbox did not start: $(tail -5 "$scratch/openbox.log")"
  start_tray_panel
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
  start_accessibility_bus
}

# The frame of a desktop test, for a script that has set $root and sourced this file:
# begin_desktop_test BUILD SHOTS takes the build folder whose package is tested (as $build), runs
# begin_session_test SHOTS, and defines shot NAME (a screenshot of the X
# screen) and fail TEXT (says why, with the phone's logs, and ends the test).
begin_desktop_test() {
  build=$(cd "$1" && pwd)
  begin_session_test "$2"
  # A step that fails outside a check says where.
  trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2; shot failure' ERR
  shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }
  fail() {
    echo "FAIL: $*" >&2
    shot failure
    for log in "$scratch"/quarn.log "$scratch"/notifications.log "$scratch"/logind.log; do [ -f "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
    exit 1
  }
}

# The accessibility bus of the session, with its registry, as a desktop with a screen reader has it;
# Qt speaks to it whatever the desktop's accessibility setting says.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/at-spi-bus.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress ||
    fail "the accessibility bus did not start"
  /usr/libexec/at-spi2-registryd >"$scratch/at-spi-registry.log" 2>&1 &
  session_pids+=($!)
  wait_for 30 grep -q 'running' "$scratch/at-spi-registry.log" || fail "the accessibility registry did not start"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
# What a screen reader reads of the phone's showing windows (tests/e2e/accessible.py windows).
accessible_windows() { /usr/bin/python3 "$root/tests/e2e/accessible.py" windows "$phone_pid"; }
# accessible_text TEXT: a showing window of the phone's reads TEXT in one of its labels (a line
# break written as \n).
# (grep reads the whole walk: one that stopped at the first match would break the walk's pipe.)
accessible_text() { accessible_windows 2>/dev/null | grep -F -- "	label	$1" >/dev/null; }
# What a screen reader reads from the phone's showing labels, one a line.
phone_labels() { accessible_windows | sed -n 's/^\tlabel\t//p'; }
