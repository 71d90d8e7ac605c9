#!/usr/bin/env bash
# Sets up, checks that the C++ files are laid out as .clang-format says, builds
# and runs every test: the normal build (unit tests, scripted
# runs, the real window under its own Xvfb, the browser build in headless
# chromium, a short soak), then the unit tests
# and the short soak again under the address and undefined-behaviour
# sanitizers, and last a short run of the save-loader fuzzer (clang, libFuzzer).
# The builds are the presets default and sanitize (CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
bash tools/check_format.sh
jobs="$(nproc)"
# Set-up has installed every tool the tests drive: here a missing one fails its test instead of skipping it.
export GRAVEMIRE_REQUIRE_TEST_TOOLS=1

cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

bash tools/fuzz.sh 30
