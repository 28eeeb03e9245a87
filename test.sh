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
# A test that failed among thousands running at once is run once more on its own: the run passes only when each
# passes then, and those that did are named, as faults of a busy machine still to be found.
if [ "$status" -ne 0 ] && [ -f "$junit" ]; then
    again=0
    ctest --rerun-failed --output-on-failure --timeout 300 "$@" || again=$?
    if [ "$again" -eq 0 ]; then
        echo "Each failed test above passed when run again on its own."
        status=0
    fi
fi
exit "$status"
