#!/usr/bin/env bash
# How long a sign-in takes as the user sees it: from Enter in the login dialog to "Ready : alice" on
# the phone window, with the real program on an X server (Xvfb and openbox) against the demo service
# (TLS provisioning, Kamailio, SIPp). Each run starts the phone with no saved account, types the
# demo account with xdotool and reads the moment the phone shows "Ready : alice" from the
# accessibility bus (bench/login_ready.py). Prints each run and the median as a Markdown table.
# With IDLE_SECONDS=N each run then leaves the phone signed in and alone for N seconds and a second
# table gives the medians of its idle CPU, wake-ups (all threads and each thread) and memory.
# With SAVED_START=1 each run then starts the phone again, which signs in with the account it saved,
# and the second table gives exec → phone window and exec → "Ready : alice" (see login_ready.py).
# With STARTUP_PROFILE=1 as well, a third saved start runs under strace and the table adds where
# that start went (the engine library's load, the window thread's waits, the first HTTPS connection
# and REGISTER, the window shown; strace slows each, so compare them with each other only).
# Usage: bench/login-bench.sh [build folder (build/x)] [runs (5)] [phone program (BUILD/bin/quarn)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/x}" && pwd)
runs=${2:-5}
phone=${3:-$build/bin/quarn}
scratch=$(mktemp -d)
session_pids=()

fail() { echo "login bench: $*" >&2; exit 1; }
cleanup() {
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  stop_demo_service
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

. "$root/tests/fixtures/demo-service.sh"
. "$root/tests/e2e/session.sh"
start_demo_service "$scratch/service" >/dev/null

mkdir -m 0700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config" \
       XDG_DATA_HOME="$scratch/home/.local/share"
export QUARN_ENGINE_LIBRARY="${QUARN_ENGINE_LIBRARY:-$build/bin/Quarn.so}"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
start_xvfb
start_session_bus
if [[ ${SAVED_START:-0} == 1 ]]; then
  # The saved account's password lives in the Secret Service.
  printf 'quarn-bench' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$scratch/keyring.log" 2>&1 &
  session_pids+=($!)
fi
start_pulseaudio
openbox >"$scratch/openbox.log" 2>&1 &
session_pids+=($!)
# The phone speaks to the accessibility bus (started on demand by the session bus) from its start.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export STARTUP_PROFILE_FOLDER="$scratch"

results=()
for run in $(seq "$runs"); do
  export QUARN_DATA_DIR="$scratch/data-$run/Quarn"
  mkdir -p "$QUARN_DATA_DIR"
  # Debian's Python: pyatspi and gi are Debian packages.
  out=$(/usr/bin/python3 "$root/bench/login_ready.py" "$phone" alice alice-secret 1234567890 60) ||
    fail "run $run: $out"
  results+=("$(printf '%s\n' "$out" | head -3 | awk '{print $2}' | paste -sd' ')")
  printf '%s\n' "$out" | tail -n +4 >>"$scratch/idle.txt"
  echo "run $run: $(printf '%s' "$out" | tr '\n' ' ')" >&2
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
echo "| run | Enter → phone window shown (ms) | Enter → \"Ready : alice\" named (ms) | Enter → \"Ready : alice\" on screen (ms) |"
echo "|---|---|---|---|"
for i in "${!results[@]}"; do
  read -r window label ready <<<"${results[$i]}"
  echo "| $((i + 1)) | $window | $label | $ready |"
done
col() { for r in "${results[@]}"; do echo "$r" | awk -v c="$1" '{print $c}'; done | median; }
echo "| median | $(col 1) | $(col 2) | $(col 3) |"

if [[ -s $scratch/idle.txt ]]; then
  echo
  echo "| after the sign-in (median of $runs runs; idle spans ${IDLE_SECONDS:-0} s) | value |"
  echo "|---|---|"
  awk '{key = $1; val = $2}
       $1 == "idle_thread" {key = "wake-ups/s, thread " $2; val = $3}
       $1 == "dirty_kb" {key = "Private_Dirty kB, " $2; val = $3}
       $1 == "saved_start_to_window_ms" {key = "saved account: exec → phone window shown (ms)"}
       $1 == "saved_start_to_ready_ms" {key = "saved account: exec → \"Ready : alice\" on screen (ms)"}
       $1 ~ /^profile_/ {key = "saved account under strace: " substr($1, 9)}
       {print key "\t" val}' \
    "$scratch/idle.txt" | sort -t$'\t' -k1,1 -k2,2n |
    awk -F'\t' '{v[$1] = v[$1] " " $2} END {for (k in v) {n = split(v[k], a, " "); print "| " k " | " a[int((n + 1) / 2)] " |"}}' | sort
fi
