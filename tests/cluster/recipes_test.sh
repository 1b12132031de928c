#!/usr/bin/env bash
# Runs the README's archive recipes as written, only the paths put into a temporary folder:
# the list, GNU parallel on this machine, a Slurm array job on a one-machine cluster (one share
# requeued while it runs), the merging of the reports and the archive's page. Each must leave exactly one valid
# result for every deck, nothing else, and reports that count every source once.
# Usage: recipes_test.sh BUILD_BIN_DIR DECKS_DIR README [parallel|slurm]
set -euo pipefail
bin="$(realpath "$1")" decks="$(realpath "$2")" readme="$(realpath "$3")" which="$4"
here="$(cd "$(dirname "$0")" && pwd)"
SKIP=77

if [ "$(id -u)" -ne 0 ] && [ "$which" = slurm ]; then
    echo "SKIP: the Slurm cluster is started as root (as CI runs); not root here"
    exit $SKIP
fi
for tool in jq parallel; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

work="$(mktemp -d /tmp/tallowmere-recipes.XXXXXX)"
source "$here/cluster.sh"
cleanup() {
    stop_cluster
    rm -rf "$work"
}
trap cleanup EXIT

# The recipe under <!-- recipe: NAME --> in the README, its paths put under the work folder.
recipe() {
    awk -v name="$1" '
        $0 == "<!-- recipe: " name " -->" { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }
    ' "$readme" | sed "s#/srv/#$work/srv/#g"
}

mkdir -p "$work/srv/talks/2019" "$work/srv/talks/2020/notes" "$work/srv/odp" "$work/srv/reports" \
    "$work/path"
# The decks in a small tree, with one name in two kinds in one folder.
count=0
for deck in "$decks"/*.ppt "$decks"/*.ppt[xm]; do
    case $((count % 3)) in
    0) cp "$deck" "$work/srv/talks/2019/" ;;
    1) cp "$deck" "$work/srv/talks/2020/" ;;
    *) cp "$deck" "$work/srv/talks/2020/notes/" ;;
    esac
    count=$((count + 1))
done
cp "$decks/shp-picture.pptx" "$work/srv/talks/2019/twin.pptx"
cp "$decks/42520.ppt" "$work/srv/talks/2019/twin.ppt"
count=$((count + 2))
ln -s "$bin/tallowmere" "$work/path/tallowmere"
export PATH="$work/path:$PATH"
echo ":" >"$work/srv/hosts.txt"

(cd "$work" && bash -euo pipefail -c "$(recipe list)")
[ "$(tr -cd '\0' <"$work/srv/list.txt" | wc -c)" -eq "$count" ] ||
    { echo "FAIL: the list holds $(tr -cd '\0' <"$work/srv/list.txt" | wc -c) of $count decks"; exit 1; }

case "$which" in
parallel)
    (cd "$work" && bash -euo pipefail -c "$(recipe parallel)")
    ;;
slurm)
    if ! start_cluster "$work/cluster"; then
        echo "SKIP: the Slurm daemons could not be started here"
        exit $SKIP
    fi
    recipe slurm >"$work/convert.sh"
    job="$(cd "$work" && sbatch --parsable convert.sh)"
    # Share 2 is requeued once it has begun: killed mid-run and started again.
    for _ in $(seq 1 600); do
        [ -s "$work/srv/reports/shard-2.jsonl" ] && break
        sleep 0.1
    done
    scontrol requeue "${job}_2"
    # Slurm holds a requeued job back for a while (reason BeginTime); let it start at once.
    for _ in $(seq 1 300); do
        reason="$(squeue -h -j "${job}_2" -o '%T %r' 2>/dev/null || true)"
        case "$reason" in
        "PENDING BeginTime") scontrol update JobId="${job}_2" StartTime=now 2>/dev/null || true ;;
        RUNNING* | "") break ;;
        esac
        sleep 0.2
    done
    for _ in $(seq 1 1200); do
        [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
        sleep 0.5
    done
    [ -z "$(squeue -h -j "$job")" ] || { echo "FAIL: the array job did not end"; squeue; exit 1; }
    for k in 1 2 3 4; do
        state="$(sacct -n -X -j "${job}_$k" -o State 2>/dev/null | head -1 | tr -d ' ' || true)"
        echo "share $k: ${state:-done}"
    done
    ;;
esac

(cd "$work" && bash -euo pipefail -c "$(recipe merge)") >"$work/merged.txt"
cat "$work/merged.txt"
(cd "$work" && bash -euo pipefail -c "$(recipe page)")

fail=0
results="$(find "$work/srv/odp" -name '*.odp' | wc -l)"
[ "$results" -eq "$count" ] || { echo "FAIL: $results results for $count decks"; fail=1; }
[ -f "$work/srv/odp/2019/twin.odp" ] && [ -f "$work/srv/odp/2019/twin (2).odp" ] ||
    { echo "FAIL: the two kinds of one name do not have their own results"; fail=1; }
leftovers="$(find "$work/srv" -name '.tallowmere-*' -o -name '.~lock.*' | wc -l)"
[ "$leftovers" -eq 0 ] || { echo "FAIL: $leftovers private folders or locks left"; fail=1; }
# Every result complete and made from its source: a dry run finds all of them up to date.
plan="$(tallowmere --convert --dry-run --null --files-from "$work/srv/list.txt" \
    --out "$work/srv/odp" --tree "$work/srv/talks" 2>&1 | tail -1)"
[ "$plan" = "dry run: 0 to convert, $count up to date, 0 failed, 0 skipped" ] ||
    { echo "FAIL: $plan"; fail=1; }
lines="$(wc -l <"$work/srv/reports/all.jsonl")"
sources="$(jq -r .source "$work/srv/reports/all.jsonl" | sort -u | wc -l)"
[ "$lines" -eq "$count" ] && [ "$sources" -eq "$count" ] ||
    { echo "FAIL: the merged reports have $lines lines for $sources sources ($count decks)"; fail=1; }
failed="$(jq -r 'select(.status != "converted" and .status != "up-to-date") | .source' \
    "$work/srv/reports/all.jsonl")"
[ -z "$failed" ] || { echo "FAIL: not converted: $failed"; fail=1; }
# The page lists each deck's outcome by its rank: 2 converted with warnings, 3 converted, 4 up
# to date.
rows="$(sed -n 's/.*"ranks":"\([0-9]*\)".*/\1/p' "$work/srv/reports/archive_files/index.js" |
    tr -cd '234' | wc -c)"
[ "$rows" -eq "$count" ] || { echo "FAIL: the archive's page has $rows rows of results"; fail=1; }
[ "$fail" -eq 0 ] && echo "$which recipe: $count decks, $results results, reports merged"
exit "$fail"
