#!/usr/bin/env bash
# A developer build (like the test build) is not installed for users: its program obeys the QUARN_*
# environment overrides. The install step and cpack say so and copy nothing.
# Usage: check-install-refused.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
reason="this is a developer build (QUARN_DEVELOPER_OVERRIDES=ON)"

unset QUARN_INSTALL_DEVELOPER_BUILD
if DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
  fail "cmake --install installed a developer build"
fi
grep -qF "$reason" "$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "cmake --install gave no reason"; }
[ -z "$(find "$scratch/root" -type f 2>/dev/null)" ] || fail "cmake --install copied files: $(find "$scratch/root" -type f | head -3)"

if (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1); then
  fail "cpack packaged a developer build"
fi
grep -qF "$reason" "$scratch/cpack.log" || { tail -5 "$scratch/cpack.log" >&2; fail "cpack gave no reason"; }
[ -z "$(ls "$scratch"/package/*.deb 2>/dev/null)" ] || fail "cpack left a package"
echo "refused, as it should be: $reason"
