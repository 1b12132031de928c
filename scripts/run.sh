#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then starts the program. With a display it opens the
# window (with any files or folders given). Without one it does the program's job in batch mode
# where you can see it: given nothing, it converts the bundled samples into ./converted; given
# arguments, it passes them to batch mode (tallowmere --convert ARGS).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
program=./build/bin/tallowmere
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi
echo "No display: converting in batch mode instead of opening the window." >&2
if [ $# -eq 0 ]; then
    mkdir -p converted
    echo "Converting the bundled samples into $(pwd)/converted" >&2
    exec "$program" --convert --out converted build/bin/Samples
fi
exec "$program" --convert "$@"
