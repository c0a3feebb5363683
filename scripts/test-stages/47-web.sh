#!/usr/bin/env bash
# The web page: built with emscripten, then run in headless Chromium against the native renderer
# (renders byte for byte, warnings, events, Download WAV, Play, shared links).
set -euo pipefail
scripts/ensure-packages cmake ninja-build g++ pkg-config libgtest-dev libasound2-dev libcli11-dev libsndfile1-dev \
  qt6-base-dev emscripten nodejs python3 chromium chromium-driver python3-selenium
cmake --preset native >/dev/null
cmake --build --preset native --target chimora-render -j "$(nproc)"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
# Debian's python3, which has Debian's selenium (another python3 may come first on PATH).
/usr/bin/python3 tests/web/page_test.py --site build/web/site \
  --renderer build/native/tools/chimora-render
