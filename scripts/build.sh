#!/usr/bin/env bash
# scripts/build.sh PRESET [targets...]: configure once, then an incremental build.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}; shift || true
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
jobs=${PELOMIR_JOBS:-$(nproc)}
cmake --build "build/$preset" -j "$jobs" ${1:+--target "$@"}
