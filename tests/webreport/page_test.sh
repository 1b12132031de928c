#!/usr/bin/env bash
# A run over the repository's decks (and one that is no presentation) with --report-html and
# the looks compared, on the real office; the same page drawn again from the run's JSON report; then the page opened
# in headless Chromium (page_check.py), and its picture for the README drawn.
# usage: page_test.sh TALLOWMERE DECKS WORK
set -euo pipefail
program=$1 decks=$2 work=$3
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "migration page: $*" >&2; exit 1; }
command -v chromium > /dev/null || fail "chromium is not installed (scripts/test.sh installs it)"

rm -rf "$work"
mkdir -p "$work/src" "$work/out" "$work/page" "$work/again"
cp "$decks"/*.ppt "$decks"/*.pptx "$decks"/pictured/*.ppt "$work/src/"
printf 'not a presentation' > "$work/src/broken.pptx"

status=0
"$program" --convert --progress never --check-look --out "$work/out" --report "$work/run.jsonl" \
    --report-html "$work/page/run.html" "$work/src" || status=$?
[ "$status" -eq 1 ] || fail "the run ended with $status, not 1 (one deck fails)"
[ -s "$work/page/run.html" ] || fail "no page"

# From the report alone, the same page and the same pictures.
"$program" --report-html "$work/again/run.html" --from-report "$work/run.jsonl" ||
    fail "--from-report ended with $?"
cmp "$work/page/run.html" "$work/again/run.html" || fail "the page from the report differs"
diff -r "$work/page/run_files" "$work/again/run_files" || fail "its pictures differ"

# Every deck converted but one: their results' pictures, and the sources' own where they
# carry one (the Office Open XML decks that PowerPoint saved, and the PowerPoint 97 decks with
# a picture in their summary).
converted=$(grep -c '"status":"converted"' "$work/run.jsonl")
sources=$(/usr/bin/python3 -c '
import sys, zipfile
print(sum(zipfile.is_zipfile(deck) and "docProps/thumbnail.jpeg" in zipfile.ZipFile(deck).namelist()
          for deck in sys.argv[1:]))
' "$work"/src/*.pptx)
# pictured/44770.ppt (a bitmap), 42520.ppt and sound.ppt (Windows metafiles, which the office
# draws for the page while the looks are compared).
sources=$((sources + 3))
# The slides the warnings name, as read and as stored: slide 14 of 42520.ppt, whose table the
# office stores with taller rows, and the SmartArt slide of shp-shapes.pptx.
shown="42520.ppt:14 shp-shapes.pptx:1"
/usr/bin/python3 "$here/page_check.py" "$work/page/run.html" 1 $((converted + sources + 4)) \
    --shown $shown || fail "the page in the browser (above)"

# A report whose every text holds HTML and placeholders: the page shows them as text, and
# nothing of them runs in the browser.
mkdir -p "$work/crafted"
"$program" --report-html "$work/crafted/run.html" --from-report "$here/reports/markup.jsonl" ||
    fail "--from-report of a crafted report ended with $?"
/usr/bin/python3 "$here/page_check.py" "$work/crafted/run.html" 1 0 --crafted ||
    fail "the crafted report's page in the browser (above)"

# The README's picture of the page, drawn from this run so that it stays current.
chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
    --proxy-server=http://127.0.0.1:9 --hide-scrollbars --window-size=1200,1000 \
    --screenshot="$work/migration-page.png" "file://$work/page/run.html" > /dev/null 2>&1 ||
    fail "no picture of the page"
