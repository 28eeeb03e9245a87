#!/usr/bin/env bash
# Builds the MQTT service's and the runtime's tests under AddressSanitizer into build-asan/ and soaks the
# service against mosquitto for the seconds given (1800 by default) on each of two roads: the service itself
# reloaded 0.2 s apart, MQTT 3.1.1 and 5 in turn, and the runtime reloading its pack at signed uploads 0.2 s
# apart; both beside floods of commands and a broker restart every fifteen reloads. Any report of
# AddressSanitizer ends the run with its stack; the service must still answer at the end.
# Usage: scripts/mqtt-soak.sh [seconds] [road: service, runtime or both]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANTIS_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${QUORVANTIS_ASAN_JOBS:-4}"
seconds="${1:-1800}"
road="${2:-both}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTIS_ASAN=ON
fi
targets=()
[ "$road" != runtime ] && targets+=(brindle_mqtt_tests)
[ "$road" != service ] && targets+=(palisade_tests)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
cd "$build"
# Qt leaves objects at exit that the leak check would report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_odr_violation=2:suppressions=$root/scripts/asan-odr-suppressions.txt}"
export MQTT_SOAK_SECONDS="$seconds" QT_QPA_PLATFORM=offscreen
if [ "$road" != runtime ]; then
    ./bin/brindle_mqtt_tests --gtest_filter=MqttClient.ReloadsBesideCommandFloodsAndBrokerRestarts
fi
if [ "$road" != service ]; then
    ./bin/palisade_tests --gtest_filter=ServiceWrites.UploadsAFifthOfASecondApartBesideABroker
fi
