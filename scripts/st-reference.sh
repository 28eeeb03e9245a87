#!/usr/bin/env bash
# Runs PROGRAMS random ST programs (default 2000) from a new seed, or from SEED when given,
# through the compiler and the virtual machine against the reference evaluation, and prints the
# smallest failing program with what differs and its IL; then as many of the same seeds as the body of a function or function block built with the whole PLC and run on the virtual
# machine, and ST_REFERENCE_ROAD_PROGRAMS of them (default 20) as such blocks typed into the IDE's
# editors, built by the IDE's build and run on QuorvantisSIM; its variables in every section of a
# block. Builds ide_st_tests, ide_st_forms_tests and ide_project_tests in build/ first.
# ST_REFERENCE_EVERY_FORM=1 also makes the forms the suite leaves out while their mends are
# awaited (kFormsAwaitingMends in ide/st/tests/reference/ReferenceGenerator.h);
# ST_REFERENCE_FORMS=<ReferenceForm bits> only those.
# Usage: scripts/st-reference.sh [PROGRAMS] [SEED]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
programs="${1:-2000}"
seed="${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
build="${QUORVANTIS_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
nice cmake --build "$build" --parallel "${QUORVANTIS_JOBS:-4}" --target ide_st_tests ide_st_forms_tests ide_project_tests >/dev/null
source "$root/scripts/program-environment.sh"
echo "seed $seed, $programs programs"
status=0
ST_REFERENCE_SEED="$seed" ST_REFERENCE_PROGRAMS="$programs" QT_QPA_PLATFORM=offscreen \
    "$build/bin/ide_st_tests" --gtest_filter='StReferenceOnVm.DISABLED_ProgramsOfNewSeeds' \
    --gtest_also_run_disabled_tests --gtest_color=no || status=$?
echo "seed $seed, $programs programs as blocks built with the PLC on the virtual machine"
ST_REFERENCE_BLOCK_SEED="$seed" ST_REFERENCE_BLOCK_PROGRAMS="$programs" QT_QPA_PLATFORM=offscreen \
    "$build/bin/ide_st_forms_tests" --gtest_filter='ReferenceAsBlocks.ComputeWhatTheReferenceDoes' \
    --gtest_color=no || status=$?
road="${ST_REFERENCE_ROAD_PROGRAMS:-20}"
echo "seed $seed, $road programs as blocks on QuorvantisSIM"
ST_REFERENCE_SEED="$seed" ST_REFERENCE_ROAD_PROGRAMS="$road" QT_QPA_PLATFORM=offscreen \
    "$build/bin/ide_project_tests" --gtest_filter='StWidthsOnSimulator.RandomProgramsComputeWhatTheReferenceDoes' \
    --gtest_color=no || status=$?
exit "$status"
