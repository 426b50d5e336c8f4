#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (Qt offscreen; the
# cases labelled x11 each on a private X server with a window manager).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# Twice as many test programs as cores: many of them spend their time waiting
# on a simulated line or a timer.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
