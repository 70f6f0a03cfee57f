#!/usr/bin/env bash
# Runs a test program in a private D-Bus session with a Secret Service (gnome-keyring, unlocked with
# a throw-away password), or with --no-keyring on a private session bus where nothing answers for
# secrets. No display, and XDG folders in a temporary folder so the user's keyring is never touched.
set -euo pipefail
mode=keyring
if [ "${1:-}" = "--no-keyring" ]; then
  mode=none
  shift
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset DISPLAY WAYLAND_DISPLAY
if [ "$mode" = none ]; then
  # A session bus address where nothing listens: every Secret Service call fails at once.
  export QUARN_EXPECT_NO_KEYRING=1 DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
  "$@"
  exit $?
fi
exec dbus-run-session -- bash -c '
  printf "quarn-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  "$@"
  status=$?
  pkill -u "$(id -u)" -P $$ gnome-keyring-d 2>/dev/null || true
  exit $status' run-with-keyring "$@"
