#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into
# build-sanitize/ and runs the tests there (all of them, or those the ctest
# arguments choose, e.g. -R 'ClosedMidway|Operation'). A use after free, a
# double delete, an overflow or undefined behaviour ends the test that caused
# it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ ! -f build-sanitize/build.ninja ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
fi
cmake --build build-sanitize --parallel "$(nproc)"
cd build-sanitize
# Qt's own allocations outlive the test programs on purpose; leaks are not
# what this run looks for.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
