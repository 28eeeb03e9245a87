#!/usr/bin/env bash
# Builds the monitor frame's online tests and the simulator under
# ThreadSanitizer into build-tsan/ and runs them: the monitor worker writes the
# polled values on the online thread, the Monitor Variables frame reads them on
# the GUI thread. Any report fails the run; scripts/tsan-qt.supp lists the
# hand-overs inside the uninstrumented Qt that ThreadSanitizer cannot follow.
# Usage: scripts/tsan-monitor.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANTIS_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${QUORVANTIS_TSAN_JOBS:-4}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTIS_TSAN=ON
fi
cmake --build "$build" -j"$jobs" --target ide_variables_frames_tests QuorvantisSIM
cd "$build"
TSAN_OPTIONS="halt_on_error=0 exitcode=66 suppressions=$root/scripts/tsan-qt.supp" QT_QPA_PLATFORM=offscreen \
    ./bin/ide_variables_frames_tests --gtest_filter='MonitorOnline.*:StOnline.*'
