#!/usr/bin/env bash
# Builds the runtime's tests and service plug-ins under ThreadSanitizer into
# build-tsan/ and runs pack reloads beside readers of every service (a Modbus
# client, OPC UA sessions, an MQTT subscriber and diagnostics readers). The run
# fails on any report that reaches the services' configuration (services.json
# as parsed, its sections and nodes). The Debian Qt is not instrumented, so the
# hand-overs of queued calls and whatever its mutexes and read-write locks
# guard read as races too; those are counted and listed by their first frames
# of our own code, for a reader to look through.
# Usage: scripts/tsan-services.sh [gtest filter]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANTIS_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${QUORVANTIS_TSAN_JOBS:-4}"
filter="${1:-ServiceWrites.ReloadsBesideReadersOfEveryService}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTIS_TSAN=ON
fi
cmake --build "$build" -j"$jobs" --target palisade_tests
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
cd "$build"
status=0
TSAN_OPTIONS="halt_on_error=0 exitcode=66 suppressions=$root/scripts/tsan-qt.supp" QT_QPA_PLATFORM=offscreen \
    ./bin/palisade_tests --gtest_filter="$filter" >"$report" 2>&1 || status=$?
grep -E '^\[  (PASSED|FAILED)' "$report" || true
# One line per report: the first frame of our own sources in each of its stacks.
summary="$(awk '
    /^WARNING: ThreadSanitizer/ { if (n) print line; n = 1; line = ""; taken = 0; next }
    /^  (Write|Read|Previous|Location|Mutex|Atomic)/ { taken = 0 }
    n && /^    #[0-9]+ / && !taken && $0 ~ /\.\.\// && $0 !~ /\/usr\/include|libsanitizer/ {
        line = line " | " $2 " " $3; taken = 1 }
    END { if (n) print line }' "$report")"
config_frames='^(Hmi::(ServicesConfig|OpcUaNode|OpcUaUser|OpcUaServerConfig|ModbusSlaveConfig|ModbusMapEntry|MqttClientConfig|MqttTagEntry)::|QVector<Hmi::(OpcUaNode|OpcUaUser|ModbusMapEntry|MqttTagEntry)>|Hmi::ServiceManager::(reload|config)|Hmi::(loadServicesConfig|servicesConfigFromJson|opcUaServerFromJson|modbusSlaveFromJson|mqttClientFromJson|checkOpcUaServer|checkModbusSlave|checkMqttClient)\()'
config_races="$(awk '/^    #[0-9]+ / { print $2 }' "$report" | grep -cE "$config_frames" || true)"
echo "ThreadSanitizer reports: $(grep -c '^WARNING: ThreadSanitizer' "$report" || true)"
if [ -n "$summary" ]; then
    echo "$summary" | sort | uniq -c | sort -rn | head -40
fi
if [ "$config_races" != "0" ]; then
    echo "reports reaching the services' configuration: $config_races frames"
    grep -n -B3 -A30 -E "#[0-9]+ ${config_frames#^}" "$report" | head -200
    exit 66
fi
if [ "$status" != "0" ] && [ "$status" != "66" ]; then
    tail -40 "$report"
    exit "$status"
fi
echo "no report reaches the services' configuration"
