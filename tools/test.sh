#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (unit tests, scripted
# runs, the real window under its own Xvfb, a short soak), then the unit tests
# and the short soak again under the address and undefined-behaviour
# sanitizers, and last a short run of the save-loader fuzzer (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGRAVEMIRE_SANITIZE=ON -DGRAVEMIRE_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs" --target gravemire_tests gravemire-run gravemire-soak
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -E '^real_window$'

bash tools/fuzz.sh 30
