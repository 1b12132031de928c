#!/usr/bin/env bash
# The migration page of a large report: 100,000 generated report lines (make_report.py) drawn
# with --from-report, then opened in headless Chromium (page_scale_check.py).
# usage: page_scale_test.sh TALLOWMERE WORK
set -euo pipefail
program=$1 work=$2
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "migration page of a large report: $*" >&2; exit 1; }
command -v chromium > /dev/null || fail "chromium is not installed (scripts/test.sh installs it)"

rm -rf "$work"
mkdir -p "$work/page"
/usr/bin/python3 "$here/make_report.py" 100000 "$work/report.jsonl"
said="$("$program" --report-html "$work/page/run.html" --from-report "$work/report.jsonl" 2>&1)" ||
    fail "--from-report ended with $?: $said"
# The line cut short is named, with its report and line, and the rest is drawn.
[ "$said" = "tallowmere: left out: $work/report.jsonl, line 50002: no JSON object" ] ||
    fail "--from-report said: $said"
/usr/bin/python3 "$here/page_scale_check.py" "$work/page/run.html" "$work/report.jsonl" ||
    fail "the page in the browser (above)"
rm -rf "$work"
