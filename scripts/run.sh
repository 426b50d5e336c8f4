#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from the program
# folder of the build (build/app). Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/app/cindral "$@"
