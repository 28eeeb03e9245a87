#!/usr/bin/env bash
# Installs every Debian package the build and the tests need and the npm test peers. Quick when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

apt_install() {
    echo "Installing: $*"
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')
missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}"
fi

# The npm test peers run on the Node.js versions their package.json names; any other stops here with
# the version found and the versions supported, before anything is installed for it.
node "$here/check-node-version.js"

# npm test peers, into scripts/npm-peers/node_modules: the tree of the committed lock file, installed with
# `npm ci` again whenever the lock file or the add-on interface of the installed Node changes (a native
# add-on built for another Node does not load). Native add-ons build against the installed Node's own
# headers, so nothing is downloaded besides the packages (onnxruntime-node's own download of GPU libraries is
# skipped: the CPU runtime the embedding engine links comes inside the package). Debian's nodejs comes without npm; a Node that
# brings its own npm keeps it.
if ! command -v npm >/dev/null 2>&1; then
    apt_install npm
fi
peers="$here/npm-peers"
stamp="$peers/node_modules/.installed-lock.sha256"
wanted_lock="$(sha256sum "$peers/package-lock.json" | cut -d' ' -f1) node-abi-$(node -p process.versions.modules)"
if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted_lock" ]; then
    echo "Installing npm test peers into $peers"
    nodedir="$(dirname "$(dirname "$(command -v node)")")"
    (cd "$peers" && ONNXRUNTIME_NODE_INSTALL=skip npm_config_nodedir="$nodedir" npm ci --no-audit --no-fund --loglevel=error)
    echo "$wanted_lock" > "$stamp"
fi

# The second account the tests about other local users run commands as (cmake/OtherAccount.h), added here
# once rather than by test programs that run side by side.
if ! getent passwd quorvantis-other >/dev/null; then
    echo "Adding the test account quorvantis-other"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" useradd --system --no-create-home --shell /usr/sbin/nologin quorvantis-other
fi
