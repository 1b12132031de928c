#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), checks the sources' layout, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "Checking the layout of the sources (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
ctest --test-dir build --output-on-failure
