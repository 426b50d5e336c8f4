#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from the program
# folder of the build (build/app).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/app/cindral ]; then
  echo "The program itself is not built yet: this build holds the platform layer," >&2
  echo "the core routines, the database and their tests (build/app)." >&2
  exit 1
fi
exec build/app/cindral "$@"
