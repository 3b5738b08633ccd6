#!/usr/bin/env bash
# Starts the simulated operator and the application on it.
#   scripts/run.sh              a window on $DISPLAY, or a virtual display served to this machine only
#   scripts/run.sh --tour DIR   walk the main screens offscreen and save a screenshot of each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/default}
app=$build/src/app/trovu
sim=$build/sim/trovu-sim
docs=${TROVU_DOCUMENTS:-$root/build/run-documents}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

mkdir -p "$docs"
portfile=$(mktemp)
"$sim" --print-ports >"$portfile" 2>"$root/build/sim.log" &
pids+=($!)
for _ in $(seq 50); do [[ -s $portfile ]] && break; sleep 0.1; done
sim_args=()
[[ -s $portfile ]] && read -r -a sim_args <"$portfile"

if [[ "${1:-}" == "--tour" ]]; then
  out=${2:-$root/tour}
  mkdir -p "$out"
  QT_QPA_PLATFORM=offscreen "$app" --documents "$docs" "${sim_args[@]}" --tour "$out"
  echo "tour screenshots in $out"
  exit 0
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # No display: a virtual one, reachable from this machine only.
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 400x700x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  x11vnc -display "$DISPLAY" -localhost -rfbport 5977 -nopw -forever -shared -quiet >/dev/null 2>&1 &
  pids+=($!)
  websockify --web /usr/share/novnc 127.0.0.1:6077 127.0.0.1:5977 >/dev/null 2>&1 &
  pids+=($!)
  echo "No display here: open http://127.0.0.1:6077/vnc.html in a browser on this machine (or a VNC viewer on 127.0.0.1:5977)."
fi
"$app" --documents "$docs" "${sim_args[@]}"
