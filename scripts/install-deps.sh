#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Quick when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')

missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm test peers, into scripts/npm-peers/node_modules (pinned in its package.json). Native add-ons build
# against the installed Node's own headers, so nothing is downloaded besides the packages.
peers="$here/npm-peers"
if command -v npm >/dev/null 2>&1; then
    need_npm=0
    for pkg in $(sed -n '/"dependencies"/,/}/s/^ *"\([^"]*\)": .*/\1/p' "$peers/package.json"); do
        [ -f "$peers/node_modules/$pkg/package.json" ] || need_npm=1
    done
    if [ "$need_npm" -eq 1 ]; then
        echo "Installing npm test peers into $peers"
        nodedir="$(dirname "$(dirname "$(command -v node)")")"
        (cd "$peers" && npm_config_nodedir="$nodedir" npm install --no-audit --no-fund --no-save --loglevel=error)
    fi
fi
