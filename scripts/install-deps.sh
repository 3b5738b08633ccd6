#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent and quiet; fails loudly.
#   scripts/install-deps.sh        build and test
#   scripts/install-deps.sh run    also the VNC server and web viewer used by `make run` on a headless machine
set -euo pipefail

# qt6-declarative-dev: the web engine's and web channel's CMake packages need Qt Qml and Quick.
# qt6-websockets-dev: Qt HttpServer's CMake package needs Qt WebSockets. lld: the ci preset links with it.
build_pkgs=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev
  qt6-declarative-dev qt6-multimedia-dev qt6-qpa-plugins
  qt6-webengine-dev qt6-webchannel-dev libqt6sql6-sqlite
  libsqlite3-dev zlib1g-dev libssl-dev libplist-dev libicu-dev libzxing-dev libqrencode-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei
  libxcb1-dev xvfb xauth
  python3
)
# xvfb and xauth above: test_x11 runs on a private virtual display (xvfb-run).
# python3: tests read the property-list files back with Python's own reader.
run_pkgs=(x11vnc novnc websockify)

want=("${build_pkgs[@]}")
[[ "${1:-}" == "run" ]] && want+=("${run_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq >/tmp/trovu-apt.log 2>&1; then
  cat /tmp/trovu-apt.log >&2; echo "apt-get update failed" >&2; exit 1
fi
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/trovu-apt.log 2>&1; then
  tail -40 /tmp/trovu-apt.log >&2; echo "apt-get install failed" >&2; exit 1
fi
