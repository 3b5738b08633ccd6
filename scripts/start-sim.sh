# Sourced by the test scripts: start_sim SIM WORK [SIM ARGS] starts the simulated operator with
# --print-ports (its own arguments after), logging to WORK/sim.log, and waits until it listens;
# sets sim_pid (for the caller's clean-up) and sim_args (the application's arguments). The wait
# is as long as the simulator runs, bounded at two minutes: a loaded machine under the
# sanitizers can take a while.
start_sim() {
  local sim=$1 work=$2
  shift 2
  local portfile=$work/ports
  "$sim" --print-ports "$@" >"$portfile" 2>"$work/sim.log" &
  sim_pid=$!
  for _ in $(seq 1200); do
    [[ -s $portfile ]] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $portfile ]]; then
    echo "$(basename "$0"): the simulator did not start" >&2
    cat "$work/sim.log" >&2
    return 1
  fi
  read -r -a sim_args <"$portfile"
}
