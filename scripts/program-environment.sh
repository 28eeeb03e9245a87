# Sourced by run.sh and test.sh: the environment the suite's programs need to run here.
# QtWebEngine refuses to start as root unless its sandbox is turned off.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
