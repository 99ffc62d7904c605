#!/usr/bin/env bash
# Remakes the game's sounds from their sources: synth.py turns tune.txt and
# effects.txt into WAV files, sox trims silence off the effects, lame encodes.
# The MP3s are committed, so building needs none of this; run it after editing
# a source (Debian packages: python3 sox libsox-fmt-mp3 lame).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/synth.py" "$work"
for wav in "$work"/*.wav; do
  name=$(basename "$wav" .wav)
  if [ "$name" = background ]; then
    cp "$wav" "$work/$name.final.wav"
    bitrate=64
  else
    sox "$wav" "$work/$name.final.wav" reverse silence 1 0.005 0.2% reverse
    bitrate=64
  fi
  lame --quiet --noreplaygain -m m -b "$bitrate" "$work/$name.final.wav" "$here/$name.mp3"
done
for mp3 in "$here"/*.mp3; do
  printf '%-18s %6.2f s %7d bytes\n' "$(basename "$mp3")" "$(soxi -D "$mp3")" "$(stat -c %s "$mp3")"
done
