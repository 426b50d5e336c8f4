#!/usr/bin/env bash
# Installs what is missing, builds the program and the files of its folder
# (no test, no benchmark: scripts/test.sh builds those), and starts the
# program from the program folder of the build (build/app). Arguments are
# passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target program_folder
exec build/app/cindral "$@"
