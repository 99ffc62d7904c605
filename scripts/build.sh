#!/usr/bin/env bash
# Configures and builds one tree quietly: build.sh DIR [cmake options...].
# The build log goes to DIR/build.log; its tail is printed when the build fails.
set -uo pipefail
dir=$1; shift
mkdir -p "$dir"
jobs=${HOPHOME_JOBS:-$(nproc)}
if ! cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
  tail -n 40 "$dir/configure.log"; echo "configure failed: $dir"; exit 1
fi
if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
  grep -E "error|Error" "$dir/build.log" | head -n 40; tail -n 20 "$dir/build.log"
  echo "build failed: $dir"; exit 1
fi
if grep -q "warning:" "$dir/build.log"; then
  grep "warning:" "$dir/build.log" | sort -u | head -n 20
fi
echo "built: $dir"
