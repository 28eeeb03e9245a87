#!/usr/bin/env bash
# Runs a program on a virtual X display of its own, 1280x800: Xvfb picks and locks a free display
# number itself (-displayfd), where xvfb-run -a only looks for one, so that two started at once took
# the same number and one of them failed to start.
set -u
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
for _ in $(seq 1 300); do
    [ -s "$folder/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
number="$(head -n 1 "$folder/display" 2>/dev/null)"
if [ -z "$number" ]; then
    echo "run-on-own-xvfb: Xvfb did not start: $(cat "$folder/xvfb.log")" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
