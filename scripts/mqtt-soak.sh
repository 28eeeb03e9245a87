#!/usr/bin/env bash
# Builds the MQTT service's tests under AddressSanitizer into build-asan/ and soaks the service against
# mosquitto: reloads 0.2 s apart, MQTT 3.1.1 and 5 in turn, beside floods of commands and a broker restart
# every fifteen reloads, for the seconds given (1800 by default). Any report of AddressSanitizer ends the run
# with its stack; the service must still answer a command at the end.
# Usage: scripts/mqtt-soak.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANTIS_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${QUORVANTIS_ASAN_JOBS:-4}"
seconds="${1:-1800}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTIS_ASAN=ON
fi
cmake --build "$build" -j"$jobs" --target brindle_mqtt_tests
cd "$build"
# Qt leaves objects at exit that the leak check would report.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_odr_violation=2:suppressions=$root/scripts/asan-odr-suppressions.txt}" \
    MQTT_SOAK_SECONDS="$seconds" QT_QPA_PLATFORM=offscreen \
    ./bin/brindle_mqtt_tests --gtest_filter=MqttClient.ReloadsBesideCommandFloodsAndBrokerRestarts
