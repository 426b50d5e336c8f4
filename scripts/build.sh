#!/usr/bin/env bash
# Configures (once) and builds into build/: everything, or the targets the
# arguments name (scripts/run.sh: --target program_folder); the program
# folder of the build is build/app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel "$(nproc)" "$@"
