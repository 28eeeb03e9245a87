#!/usr/bin/env bash
# Builds the fuzz targets with clang as libFuzzer programs (AddressSanitizer and
# UBSan) into build-fuzz/, with every library and plug-in when no target is named, and runs
# each target for SECONDS (default 60), starting from its seed corpus; what a
# run finds is kept in build-fuzz/findings/<target>/.
# SECONDS 0 runs each target once over its seed corpus only.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${QUORVANTIS_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${QUORVANTIS_FUZZ_JOBS:-6}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTIS_FUZZ=ON
fi
cmake --build "$build" --target rebuild_cache >/dev/null
mapfile -t entries < "$build/fuzz-targets.txt"
wanted=("$@")
selected=()
for entry in "${entries[@]}"; do
    target="${entry%% *}"
    if [ "${#wanted[@]}" -eq 0 ] || [[ " ${wanted[*]} " == *" $target "* ]]; then
        selected+=("$entry")
    fi
done
if [ "${#selected[@]}" -eq 0 ]; then
    echo "no such fuzz target: ${wanted[*]}" >&2
    exit 2
fi
# With no target named, every library and plug-in is built too: the whole
# suite must compile with clang, and each plug-in must link and load in the
# sanitizer build as in the normal one.
extra=()
if [ "${#wanted[@]}" -eq 0 ]; then
    mapfile -t extra < <(grep -hv '^$' "$build/fuzz-libraries.txt" "$build/fuzz-plugins.txt")
fi
cmake --build "$build" --parallel "$jobs" --target "${selected[@]%% *}" "${extra[@]}"

export QT_QPA_PLATFORM=offscreen
# A global defined in two of the program's modules is a fault whatever its size
# (detect_odr_violation=2), two classes of one name among them; the data-model
# objects linked into the programs and Quillon alike are the one exception,
# named in scripts/asan-odr-suppressions.txt.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_odr_violation=2:suppressions=$root/scripts/asan-odr-suppressions.txt}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
failed=0
for entry in "${selected[@]}"; do
    target="${entry%% *}"
    seeds="${entry#* }"
    findings="$build/findings/$target"
    mkdir -p "$findings"
    if [ "$seconds" -eq 0 ]; then
        echo "== $target: its seed corpus"
        "$build/bin/$target" -runs=0 "$seeds" || failed=$((failed + 1))
    else
        corpus="$build/corpus/$target"
        mkdir -p "$corpus"
        echo "== $target: $seconds s"
        "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
            -artifact_prefix="$findings/" "$corpus" "$seeds" || failed=$((failed + 1))
    fi
done
echo "fuzz targets: $((${#selected[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
