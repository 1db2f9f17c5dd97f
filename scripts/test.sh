#!/usr/bin/env bash
# Sets up, then runs every check, one step a line at the bottom: the release build with one headless
# start of the game, every test (units, the game's processes, the walks, the windows) and the bounded
# fuzz runs in one build under AddressSanitizer + UndefinedBehaviorSanitizer, and the web
# build's browser check where its toolchain is present. Every build of ours treats warnings as errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${VANTOR_JOBS:-$(nproc)}  # build and test jobs; VANTOR_JOBS overrides on a shared machine

# CPU seconds of user time spent so far by every finished child of this script (the budget CI counts).
child_user_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ printf "%d", $16 / tick }' /proc/$$/stat
}

# Runs one step and says how long it took, on the clock and in CPU time; the first failing step stops the script.
step() {
  local started=$SECONDS cpu
  cpu=$(child_user_seconds)
  echo "== test.sh: $1"
  "$@"
  echo "== test.sh: $1 passed in $((SECONDS - started)) s ($(($(child_user_seconds) - cpu)) CPU-s of user time)"
}

# One instrumented build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the fuzzers' coverage)
# serves every test and the fuzz targets: every target, every test with leaks checked, then the bounded
# fuzz runs against the same libraries. Its content comes from the release tree's generator: a build
# tool, not what the sanitizers are here for, and several times quicker optimised.
sanitizer_tests() {
  cmake --preset asan -DVANTOR_CONTENT_TOOL="$PWD/build/release-ci/bin/vantor-content" >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs" -LE '^fuzz$'
}

fuzz_runs() {
  ctest --preset fuzz -j "$jobs"
}

# What a player builds and starts: the release flags (in a tree of its own, warnings as errors), then one
# headless run that must leave a picture.
release_start() {
  cmake --preset release-ci >/dev/null
  cmake --build --preset release-ci -j "$jobs"
  local dir
  dir=$(mktemp -d)
  build/release-ci/bin/vantor --headless --frames 60 --screenshot "$dir/release.png" --data-dir "$dir/data"
  if [ "$(head -c 8 "$dir/release.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "test.sh: the release run left no PNG screenshot" >&2
    return 1
  fi
  rm -rf "$dir"
}

# The web build and its headless Chromium check, only where scripts/web.sh deps has made the toolchain
# and the libraries (this step installs and downloads nothing); VANTOR_WEB=0 skips it.
web_check() {
  if [ "${VANTOR_WEB:-1}" = 0 ]; then
    echo "test.sh: VANTOR_WEB=0, no web check"
    return 0
  fi
  local status=0
  VANTOR_JOBS=$jobs VANTOR_DESKTOP_PRESET=release-ci bash scripts/web.sh test || status=$?
  [ $status -eq 77 ] && return 0
  return $status
}

step release_start
step sanitizer_tests
step fuzz_runs
step web_check
echo "== test.sh: every step passed in $SECONDS s ($(child_user_seconds) CPU-s of user time)"
