#!/usr/bin/env bash
# Starts the simulated operator on free ports and runs the application's --self-test against
# it from an empty working directory outside the source tree (resources are found beside the
# program, not in the working directory). Extra arguments go to the application.
#   scripts/self-test.sh TROVU TROVU_SIM [APP ARGS]
set -euo pipefail
app=$1 sim=$2
shift 2
work=$(mktemp -d)
portfile=$work/ports
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$sim" --print-ports --port 0 --mapsearch-port 0 >"$portfile" 2>"$work/sim.log" &
sim_pid=$!
# The simulator prints its ports once every service listens; a loaded machine under the
# sanitizers can take a while, so wait as long as it runs (bounded at two minutes).
for _ in $(seq 1200); do
  [[ -s $portfile ]] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s $portfile ]] || { echo "self-test.sh: the simulator did not start" >&2; cat "$work/sim.log" >&2; exit 1; }
read -r -a sim_args <"$portfile"
cd "$work"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$app" "${sim_args[@]}" --self-test "$@"
