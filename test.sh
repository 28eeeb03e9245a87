#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${QUORVANTIS_BUILD_DIR:-$root/build}"
source "$root/scripts/program-environment.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The run ends with the list of skipped tests and why each was skipped: a test whose peer or tool is
# missing fails unless QUORVANTIS_ALLOW_MISSING_PEERS=1 lets it be skipped.
junit="$build/Testing/results-junit.xml"
rm -f "$junit"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --output-junit "$junit" "$@" || status=$?
if [ -f "$junit" ]; then
    python3 "$root/scripts/list-skipped-and-failed-tests.py" "$junit"
fi
exit "$status"
