#!/usr/bin/env bash
# The tour as a test: starts the simulated operator on free ports, runs the application's
# --tour against it offscreen (fresh documents, from an empty directory outside the source
# tree) and fails when the tour fails (a step did not reach its screen) or when a screenshot
# the tour announced (launch, the four tabs, one per step) was not written.
#   scripts/tour-test.sh TROVU TROVU_SIM [DIR]   (DIR: keep the screenshots there)
set -euo pipefail
app=$(realpath "$1") sim=$(realpath "$2")
work=$(mktemp -d)
out=$(realpath -m "${3:-$work/tour}")
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/start-sim.sh"
start_sim "$sim" "$work" --port 0 --mapsearch-port 0 --encrypt-replies
rm -rf "$out"
mkdir -p "$out"
cd "$work"
status=0
QT_QPA_PLATFORM=offscreen "$app" "${sim_args[@]}" --position 30.2741,120.1551 --tour "$out" >"$work/tour.log" || status=$?
cat "$work/tour.log"
if [[ $status -ne 0 ]]; then
  echo "tour-test.sh: the tour failed ($status)" >&2
  exit 1
fi
read -r -a want < <(sed -n 's/^tour: screenshots //p' "$work/tour.log")
if ((${#want[@]} == 0)); then
  echo "tour-test.sh: the tour did not name its screenshots" >&2
  exit 1
fi
missing=0
for name in "${want[@]}"; do
  files=("$out"/[0-9][0-9]-"$name".png)
  if [[ ! -s ${files[0]} ]]; then
    echo "tour-test.sh: no screenshot of $name" >&2
    missing=$((missing + 1))
  fi
done
got=$(find "$out" -maxdepth 1 -name '*.png' -size +0c | wc -l)
if ((missing > 0)); then
  echo "tour-test.sh: $missing of the ${#want[@]} named screenshots missing" >&2
  exit 1
fi
echo "tour-test.sh: $got screenshots"
