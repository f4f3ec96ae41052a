#!/bin/sh
# Runs the QC benchmark's Process All (QC database, line reports, fail-code copies) of two builds on
# the benchmark's generated survey and on the demo's source and receiver files, and compares what they
# wrote: every row of every table of the QC database, the text of each PDF report (pdftotext), the
# summaries and the fail-code copies, and each report's pages as images with their words' boxes
# (tools/compare_report_pages.py; EXACT_GLYPHS=1 when the old build's reports come from Qt's PDF
# engine). Prints the differences; exits 1 when there are any.
# Usage: tools/compare_qc_results.sh <old bench_qc_run> <new bench_qc_run> [work folder]
set -eu
old=$1
new=$2
work=${3:-$(mktemp -d)}
mkdir -p "$work"
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen VELMOR_BENCH_LINES=${VELMOR_BENCH_LINES:-20}

# The database as text: each table's rows, sorted.
dump_db() {
    db=$1
    for table in $(sqlite3 "$db" "select name from sqlite_master where type = 'table' order by name"); do
        echo "== $table"
        sqlite3 -header "$db" "select * from \"$table\"" | sort
    done
}

# What a run left, as comparable text files under $2.
flatten() {
    from=$1
    to=$2
    rm -rf "$to"
    mkdir -p "$to"
    find "$from" -iname '*.db' | while read -r db; do dump_db "$db" > "$to/$(basename "$db").rows"; done
    find "$from" -name '*.pdf' | while read -r pdf; do pdftotext -layout "$pdf" - | grep -v '^ *[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9:]*$' | sed 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]//' > "$to/$(basename "$pdf").txt"; done
    find "$from" -type f ! -iname '*.db*' ! -name '*.pdf' | while read -r file; do cp "$file" "$to/$(basename "$file")"; done
}

status=0
for survey in generated "$here/examples/demo/SPS/Demo.s01" "$here/examples/demo/SPS/Demo.r01"; do
    name=$(basename "$survey")
    for build in old new; do
        eval binary=\$$build
        rm -rf "$work/$build-$name"
        if [ "$survey" = generated ]; then sps=""; else sps=$survey; fi
        VELMOR_BENCH_SPS=$sps VELMOR_BENCH_KEEP="$work/$build-$name" "$binary" \
            --benchmark_filter=BM_QCRunWithReports > "$work/$build-$name.log" 2>&1
        flatten "$work/$build-$name" "$work/$build-$name.flat"
    done
    count=$(find "$work/old-$name.flat" -type f | wc -l)
    if diff -r "$work/old-$name.flat" "$work/new-$name.flat" > "$work/$name.diff"; then
        echo "$name: the same ($count files compared)"
    else
        echo "$name: DIFFERENT ($count files compared), see $work/$name.diff"
        status=1
    fi
    rm -f "$work/$name.pages"
    exact=""
    [ "${EXACT_GLYPHS:-0}" = 1 ] && exact=--exact-glyphs
    find "$work/old-$name" -name '*.pdf' | sort | while read -r pdf; do
        other="$work/new-$name/${pdf#"$work/old-$name/"}"
        pages=$("$here/tools/compare_report_pages.py" $exact "$pdf" "$other") || echo "$name: PAGES DIFFER in $(basename "$pdf"): $pages" >> "$work/$name.pages"
        echo "$(basename "$pdf"): $pages"
    done
    if [ -s "$work/$name.pages" ]; then
        cat "$work/$name.pages"
        status=1
    fi
done
exit $status
