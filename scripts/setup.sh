#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Vantor needs.
# Idempotent: runs `apt-get update` once, and only when something is missing.
set -euo pipefail
# --web: the web build's toolchain and libraries as well (scripts/web.sh deps), after the packages below.
web=0
[ "${1:-}" = --web ] && web=1

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libfontconfig-dev fonts-dejavu-core fonts-wqy-zenhei fonts-manrope fonttools
  nlohmann-json3-dev zlib1g-dev libzip-dev libboost-dev libcurl4-openssl-dev libvorbis-dev
  libsqlite3-dev libssl-dev libpq-dev postgresql openssl nginx-light
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld
  xvfb xauth zip unzip desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  [ $web -eq 1 ] && exec bash "$(dirname "$0")/web.sh" deps
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup.sh: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

echo "setup.sh: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
[ $web -eq 1 ] && exec bash "$(dirname "$0")/web.sh" deps
exit 0
