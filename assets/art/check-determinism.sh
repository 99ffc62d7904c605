#!/usr/bin/env bash
# Builds the shipped resource tree twice, each time in a fresh build directory,
# and compares the two byte for byte: check-determinism.sh [WORK_DIR].
# Exits non-zero and lists the differing files when the trees differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d)}
mkdir -p "$work"
jobs=${HOPHOME_JOBS:-$(nproc)}
for run in a b; do
  rm -rf "$work/$run"
  cmake -S "$root" -B "$work/$run" -DHOPHOME_TESTS=OFF -DHOPHOME_BENCH=OFF >"$work/$run.configure.log" 2>&1
  cmake --build "$work/$run" -j"$jobs" >"$work/$run.build.log" 2>&1 || { tail -n 20 "$work/$run.build.log"; exit 1; }
done
if diff -r "$work/a/Resources" "$work/b/Resources"; then
  echo "identical: $(find "$work/a/Resources" -type f | wc -l) files, $(du -sb "$work/a/Resources" | cut -f1) bytes"
else
  echo "build/Resources differs between two clean builds"
  exit 1
fi
