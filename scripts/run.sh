#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then starts the program. Without a display it runs
# on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a ./build/bin/tallowmere "$@"
fi
exec ./build/bin/tallowmere "$@"
