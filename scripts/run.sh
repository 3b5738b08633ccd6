#!/usr/bin/env bash
# Starts the simulated operator and the application on it.
#   scripts/run.sh [APP ARGS]           a window on $DISPLAY, or a private virtual display served
#                                       to this machine only (Xvfb with an authority cookie,
#                                       x11vnc -localhost with a fresh password printed once,
#                                       noVNC whose socket accepts only its own page's origin)
#   scripts/run.sh --tour DIR           walk launch, city choice and the main tabs offscreen and
#                                       save a PNG of each in DIR (fresh documents each time)
# Environment: BUILD_DIR (default build/default), TROVU_DOCUMENTS (default build/run-documents),
# TROVU_POSITION (LAT,LNG; default a point in Hangzhou; "none" for no position),
# VNC_PORT (5977), NOVNC_PORT (6077).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/default}
app=$build/src/app/trovu
sim=$build/sim/trovu-sim
docs=${TROVU_DOCUMENTS:-$root/build/run-documents}
position=${TROVU_POSITION:-30.2741,120.1551}
vnc_port=${VNC_PORT:-5977}
novnc_port=${NOVNC_PORT:-6077}

for f in "$app" "$sim"; do
  [[ -x $f ]] || { echo "run.sh: $f is missing; build first (make build)" >&2; exit 1; }
done

pids=()
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  [[ -n ${portfile:-} ]] && rm -f "$portfile"
  [[ -n ${private:-} ]] && rm -rf "$private"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints one line of application arguments once it listens.
mkdir -p "$root/build"
portfile=$(mktemp)
"$sim" --print-ports --encrypt-replies >"$portfile" 2>"$root/build/sim.log" &
pids+=($!)
for _ in $(seq 600); do [[ -s $portfile ]] && break; kill -0 "${pids[-1]}" 2>/dev/null || break; sleep 0.1; done
sim_args=()
if [[ -s $portfile ]]; then
  read -r -a sim_args <"$portfile"
  echo "simulator: ${sim_args[*]} (log: build/sim.log)"
else
  echo "run.sh: the simulator did not start (see build/sim.log); the application runs without it" >&2
fi
pos_args=()
[[ $position != none ]] && pos_args=(--position "$position")

if [[ "${1:-}" == "--tour" ]]; then
  out=${2:-$root/tour}
  mkdir -p "$out"
  QT_QPA_PLATFORM=offscreen "$app" "${sim_args[@]}" "${pos_args[@]}" --tour "$out"
  echo "tour screenshots in $out"
  exit 0
fi

# The documents hold the signed-in user and favourites: owner-only, also when made earlier.
mkdir -p "$(dirname "$docs")"
mkdir -p -m 700 "$docs"
chmod 700 "$docs"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # No display: a virtual one, served to this machine only (never Qt's own VNC platform,
  # which listens on every interface).
  for command in Xvfb x11vnc websockify xauth mcookie; do
    command -v "$command" >/dev/null || { echo "run.sh: $command is missing (make run installs it)" >&2; exit 1; }
  done
  # Private to this run: an X authority cookie (no other client may use the display), a fresh
  # VNC password (printed once below, kept in no file once x11vnc has read it), and a web
  # origin check so that only the noVNC page served here can open the VNC socket.
  private=$(mktemp -d)
  chmod 700 "$private"
  n=77
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  export DISPLAY=:$n
  export XAUTHORITY=$private/Xauthority
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$(mcookie)"
  Xvfb "$DISPLAY" -screen 0 400x700x24 -nolisten tcp -auth "$XAUTHORITY" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8)
  (umask 077; printf '%s\n' "$password" >"$private/vncpass")
  x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -rfbport "$vnc_port" -passwdfile "rm:$private/vncpass" \
    -forever -shared -quiet >"$root/build/x11vnc.log" 2>&1 &
  pids+=($!)
  novnc_web=/usr/share/novnc
  websockify --web "$novnc_web" --auth-plugin ExpectOrigin \
    --auth-source "http://127.0.0.1:$novnc_port http://localhost:$novnc_port" \
    "127.0.0.1:$novnc_port" "127.0.0.1:$vnc_port" >"$root/build/novnc.log" 2>&1 &
  pids+=($!)
  echo "No display here. Open http://127.0.0.1:$novnc_port/vnc.html in a browser on this machine"
  echo "(or point a VNC viewer at 127.0.0.1:$vnc_port). Display $DISPLAY. Ctrl-C stops everything."
  echo "VNC password for this run (shown only here): $password"
  unset password
fi
"$app" --documents "$docs" "${sim_args[@]}" "${pos_args[@]}" "$@" &
app_pid=$!
pids+=($app_pid)
wait "$app_pid"
