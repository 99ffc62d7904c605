#!/usr/bin/env bash
# Builds the shipped resource tree twice, each time in a fresh build directory,
# from one snapshot of the committed sources (git HEAD, so edits made while it
# runs cannot leak in), and compares the two trees byte for byte:
#   check-determinism.sh [WORK_DIR]
# Exits non-zero and lists the differing files when the trees differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d)}
jobs=${HOPHOME_JOBS:-$(nproc)}
rm -rf "$work/src"
mkdir -p "$work/src"
git -C "$root" archive HEAD | tar -x -C "$work/src"
for run in a b; do
  rm -rf "$work/$run"
  cmake -S "$work/src" -B "$work/$run" -DHOPHOME_TESTS=OFF -DHOPHOME_BENCH=OFF >"$work/$run.configure.log" 2>&1
  cmake --build "$work/$run" -j"$jobs" >"$work/$run.build.log" 2>&1 || { tail -n 20 "$work/$run.build.log"; exit 1; }
done
if diff -r "$work/a/Resources" "$work/b/Resources"; then
  echo "identical: $(find "$work/a/Resources" -type f | wc -l) files, $(du -sb "$work/a/Resources" | cut -f1) bytes ($(git -C "$root" rev-parse --short HEAD))"
else
  echo "build/Resources differs between two clean builds"
  exit 1
fi
