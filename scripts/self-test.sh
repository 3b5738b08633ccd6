#!/usr/bin/env bash
# Starts the simulated operator on free ports and runs the application's --self-test against
# it from an empty working directory outside the source tree (resources are found beside the
# program, not in the working directory). Extra arguments go to the application.
#   scripts/self-test.sh TROVU TROVU_SIM [APP ARGS]
set -euo pipefail
app=$1 sim=$2
shift 2
work=$(mktemp -d)
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/start-sim.sh"
start_sim "$sim" "$work" --port 0 --mapsearch-port 0
cd "$work"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$app" "${sim_args[@]}" --self-test "$@"
