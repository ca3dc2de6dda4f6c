#!/usr/bin/env bash
# Installs the Debian packages the project needs; quick when they are all present.
# Usage: scripts/deps.sh [play|test|web]   (test adds the test and screenshot tools;
#        web adds the browser build and its browser test)
set -euo pipefail
mode=${1:-play}
pkgs=(build-essential cmake ninja-build pkg-config ccache git ca-certificates
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libbox2d-dev
      nlohmann-json3-dev libssl-dev libasio-dev libsqlite3-dev libpq-dev
      libcli11-dev libspdlog-dev libwebsocketpp-dev fonts-noto-cjk fontconfig openssl)
if [ "$mode" = test ]; then
  # libtweeny-dev: the tween benchmark's baseline only; the game does not use it.
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev postgresql xvfb xauth imagemagick python3 sox)
fi
if [ "$mode" = web ]; then
  pkgs+=(emscripten nodejs dpkg-dev python3 python3-fonttools chromium chromium-driver python3-selenium)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "deps: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
