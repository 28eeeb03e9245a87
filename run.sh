#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests and benchmarks), and starts the IDE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" installation
build="${QUORVANTIS_BUILD_DIR:-$root/build}"
source "$root/scripts/program-environment.sh"
if [ -x "$build/bin/Quorvantis" ]; then
    exec "$build/bin/Quorvantis" "$@"
fi
echo "The IDE program is not built yet. Built in $build/bin:"
find "$build/bin" -maxdepth 1 -type f -perm -u+x -printf '  %f\n' 2>/dev/null | sort
