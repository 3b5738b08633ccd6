#!/usr/bin/env bash
# Makes the arrival reminder's sound, resources/sounds/gps.m4a: a two-note chime (880 Hz then
# 1175 Hz, each fading out), 0.9 seconds, AAC in an MP4 container. Needs ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/resources/sounds"
ffmpeg -v error -y \
  -f lavfi -i "sine=frequency=880:duration=0.45:sample_rate=44100" \
  -f lavfi -i "sine=frequency=1175:duration=0.45:sample_rate=44100" \
  -filter_complex "[0]afade=t=out:st=0.05:d=0.4,volume=0.6[a];[1]afade=t=out:st=0.05:d=0.4,volume=0.6[b];[a][b]concat=n=2:v=0:a=1[out]" \
  -map "[out]" -ac 1 -c:a aac -b:a 64k -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
  "$root/resources/sounds/gps.m4a"
