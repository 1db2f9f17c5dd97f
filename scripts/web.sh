#!/usr/bin/env bash
# The web build: Debian's Emscripten compiles the game to build/web/bin/index.{html,js,wasm,data}.
#   scripts/web.sh            installs the toolchain, builds the dependencies once, then the game
#   scripts/web.sh deps       only the toolchain and the dependencies
#   scripts/web.sh serve [P]  serves build/web/bin on http://127.0.0.1:P (8080)
#   scripts/web.sh check      the headless Chromium check of a built page (tests/web)
#   scripts/web.sh test       builds the page with what is already there (installs nothing) and checks it;
#                             exit 77 when the toolchain or the built libraries are missing
# Dependencies come from Debian's sources (`apt-get source`), are built as static libraries into
# $VANTOR_WEB_CACHE (~/.cache/vantor-web) and reused; nothing is downloaded from anywhere else.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${VANTOR_WEB_CACHE:-$HOME/.cache/vantor-web}
prefix=$cache/prefix
jobs=${VANTOR_JOBS:-$(nproc)}
# The desktop tree that draws the content and plays the comparison (scripts/test.sh passes its release-ci).
desktop=${VANTOR_DESKTOP_PRESET:-release}
# emcc imports Debian's node modules (acorn); node 20 rejects the flag CMake's try-run adds by default.
export NODE_PATH=/usr/share/nodejs
emulator="/usr/bin/node;--no-experimental-fetch"

# The source packages, in build order.
sources=(zlib libogg libvorbis freetype harfbuzz libzip libsdl2 libsdl2-ttf libsdl2-image)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "web.sh: needs root or sudo for: $*" >&2; return 1
  fi
}

install_tools() {
  local missing=()
  for p in emscripten chromium nodejs dpkg-dev nlohmann-json3-dev cmake ninja-build; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # apt-get source needs deb-src entries: the same mirrors and suites apt already uses.
  local list=/etc/apt/sources.list.d/vantor-deb-src.sources
  local updated=0
  if [ ! -f "$list" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/vantor-deb-src.list >/dev/null
    fi
    as_root apt-get update -qq
    updated=1
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "web.sh: installing ${missing[*]}"
    [ $updated -eq 1 ] || as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Configures, builds and installs one CMake project of the dependency set.
cmake_dep() {
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator" "$@" >"$dir/build-web.log" 2>&1 ||
    { tail -30 "$dir/build-web.log"; return 1; }
  cmake --build "$dir/build-web" -j "$jobs" >>"$dir/build-web.log" 2>&1 || { tail -30 "$dir/build-web.log"; return 1; }
  cmake --install "$dir/build-web" >>"$dir/build-web.log" 2>&1
}

build_dep() {
  local name=$1 dir
  dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | sort | tail -1)
  [ -n "$dir" ] || { echo "web.sh: no source folder for $name" >&2; return 1; }
  case $name in
    zlib)
      (cd "$dir" && emconfigure ./configure --static --prefix="$prefix" >"$dir/build-web.log" 2>&1 &&
        emmake make -j "$jobs" libz.a >>"$dir/build-web.log" 2>&1 && emmake make install >>"$dir/build-web.log" 2>&1) ||
        { tail -30 "$dir/build-web.log"; return 1; } ;;
    libogg) cmake_dep "$dir" -DINSTALL_DOCS=OFF ;;
    libvorbis) cmake_dep "$dir" ;;
    freetype) cmake_dep "$dir" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
                -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    harfbuzz) cmake_dep "$dir" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
                -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF ;;
    libzip) cmake_dep "$dir" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
              -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
              -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF ;;
    libsdl2) cmake_dep "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
    libsdl2-ttf) cmake_dep "$dir" -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF ;;
    libsdl2-image) cmake_dep "$dir" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
                     -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
                     -DSDL2IMAGE_WEBP=OFF ;;
  esac
}

deps() {
  install_tools
  mkdir -p "$cache/src" "$cache/stamps" "$prefix"
  local name started
  for name in "${sources[@]}"; do
    [ -f "$cache/stamps/$name" ] && continue
    started=$SECONDS
    if ! find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | grep -q .; then
      # The security mirror carries no sources here: then the release's own version.
      (cd "$cache/src" && { apt-get source -qq "$name" >"$cache/src/$name.log" 2>&1 ||
        apt-get source -qq "$name/$(. /etc/os-release && echo "$VERSION_CODENAME")" >>"$cache/src/$name.log" 2>&1; }) ||
        { tail -5 "$cache/src/$name.log"; echo "web.sh: apt-get source $name failed" >&2; return 1; }
    fi
    echo "web.sh: building $name"
    build_dep "$name"
    touch "$cache/stamps/$name"
    echo "web.sh: $name built in $((SECONDS - started)) s"
  done
  # The header-only library: Debian's own package, shared with the desktop build.
  mkdir -p "$prefix/include"
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
}

# The content archives and icons are drawn by the desktop tools; the web build preloads them.
native_assets() {
  # A tree configured already is kept as it is.
  [ -f "build/$desktop/CMakeCache.txt" ] || cmake --preset "$desktop" >/dev/null
  cmake --build --preset "$desktop" -j "$jobs" --target content icon
}

page() {
  native_assets
  cmake --preset web "-DVANTOR_WEB_PREFIX=$prefix" "-DVANTOR_WEB_ASSETS=$root/build/$desktop/bin/StreamingAssets" \
    "-DVANTOR_WEB_ICON_TOOL=$root/build/$desktop/bin/vantor-icon" >/dev/null
  cmake --build --preset web -j "$jobs"
  # Twins for browsers that take gzip (tests/web/serve.py sends them); the page itself is small.
  local f
  for f in build/web/bin/index.wasm build/web/bin/index.data build/web/bin/index.js build/web/bin/fonts/*.tt[fc]; do
    [ "$f.gz" -nt "$f" ] || gzip -9 -k -f -n "$f"
  done
  ls -l build/web/bin/
}

build() {
  bash "$root/scripts/setup.sh" # the desktop build draws the content the page packs
  deps
  page
}

# Saves hold floating-point text: the web build's must be the desktop's, byte for byte.
shortest_text_check() {
  local dir=build/web/shortest_text
  mkdir -p "$dir"
  c++ -std=c++20 -O2 -I. tests/web/shortest_text_check.cpp engine/core/shortest_text.cpp -o "$dir/native"
  em++ -std=c++20 -O2 -I. tests/web/shortest_text_check.cpp engine/core/shortest_text.cpp -sENVIRONMENT=node \
    -sNODERAWFS=1 -o "$dir/check.js"
  "$dir/native" --write 100000 >"$dir/values.txt"
  node --no-experimental-fetch "$dir/check.js" <"$dir/values.txt"
}

# What scripts/test.sh runs: nothing is installed or fetched.
web_test() {
  if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null || [ ! -f "$prefix/lib/libSDL2_image.a" ] ||
     [ ! -f "$cache/stamps/libsdl2-image" ]; then
    echo "web.sh: no web toolchain or built libraries here (scripts/web.sh deps makes them); skipping the web check"
    return 77
  fi
  page
  shortest_text_check
  cmake --build --preset "$desktop" -j "$jobs" --target vantor # the desktop game the page is compared with
  node --experimental-websocket "$root/tests/web/check.mjs" "$root/build/web/bin" "$root/build/$desktop/bin/vantor"
}

serve() {
  local port=${1:-8080}
  [ -f build/web/bin/index.html ] || { echo "web.sh: build the page first (scripts/web.sh)" >&2; return 1; }
  echo "web.sh: serving http://127.0.0.1:$port/"
  exec python3 "$root/tests/web/serve.py" --port "$port" build/web/bin
}

case ${1:-build} in
  build) build ;;
  deps) deps ;;
  serve) serve "${2:-8080}" ;;
  check) exec node --experimental-websocket "$root/tests/web/check.mjs" "$root/build/web/bin" "$root/build/$desktop/bin/vantor" ;;
  test) web_test ;;
  *) echo "usage: scripts/web.sh [build|deps|serve [port]|check|test]" >&2; exit 2 ;;
esac
