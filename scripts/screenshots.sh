#!/usr/bin/env bash
# Every screen of the look walk in every window shape and language, as a player sees it, into
# build/screenshots/<language>/, and one contact sheet per shape and language beside them
# (build/screenshots/<shape>_<language>.png). Uses the debug build; builds it when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug --target game_tests vantor content -j "${VANTOR_JOBS:-$(nproc)}"
out="$PWD/build/screenshots"
rm -rf "$out"
mkdir -p "$out"
VANTOR_LOOK_SHOTS="$out" build/debug/bin/game_tests --gtest_filter='Languages/LookTest.*' "$@"
echo "screenshots and contact sheets in $out"
