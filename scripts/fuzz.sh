#!/usr/bin/env bash
# Runs every libFuzzer target in BUILD_DIR for SECONDS each, seeded from tests/fuzz/corpus/<target>.
set -euo pipefail
dir=$1; secs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
n=0
for f in "$dir"/tests/fuzz/fuzz_*; do
  [[ -x $f && ! -d $f ]] || continue
  name=$(basename "$f")
  work=$(mktemp -d)
  [[ -d $root/tests/fuzz/corpus/$name ]] && cp -r "$root/tests/fuzz/corpus/$name/." "$work/"
  echo "fuzz: $name for ${secs}s"
  "$f" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$work.log" 2>&1 \
    || { tail -40 "$work.log"; echo "fuzz: $name failed"; exit 1; }
  rm -rf "$work" "$work.log"
  n=$((n+1))
done
echo "fuzz: $n targets clean"
