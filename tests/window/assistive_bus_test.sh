#!/usr/bin/env bash
# Runs the accessibility bus check on a session bus and an X display of its own, and stops
# both whatever the outcome. Exit 77 (skipped) when the bus tools are not installed.
# Usage: assistive_bus_test.sh WINDOW [CHECK]: the check script (assistive_bus_check.py unless
# another is named) is given the window's program.
set -euo pipefail
window="$1"
check="$(cd "$(dirname "$0")" && pwd)/${2:-assistive_bus_check.py}"
for tool in dbus-run-session Xvfb /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "missing: python3-pyatspi"; exit 77; }

# dbus-run-session ends the bus (and the accessibility bus it started) when the check ends.
exec dbus-run-session -- bash -c '
    set -euo pipefail
    display_file=$(mktemp)
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$display_file" &
    xvfb=$!
    trap "kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f \"$display_file\"" EXIT
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$display_file")"
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # No compiled modules left in the sources.
    PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$0" "$1"
' "$check" "$window"
