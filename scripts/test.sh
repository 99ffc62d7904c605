#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite under
# AddressSanitizer+UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, each fuzz target for a bounded time, then the plain suite
# (whose CTest summary closes the output). Each suite holds every test on its
# own (one process per test) and every test program once more whole, in one
# process with a shuffled order (CTest label "whole"; gtest prints the seed),
# so a test that depends on another's leftovers fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || { echo "dependency install failed"; exit 1; }
jobs=${HOPHOME_JOBS:-$(nproc)}
failed=()
# SDL keeps driver allocations for the life of the process; only our own
# leaks should fail a test.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# The sanitized builds run their own tools (the resource pipeline) while
# building; leaks are judged by the tests, not by the build steps. Every build
# here treats warnings as errors (scripts/run.sh may have turned that off in
# build/).
build() { ASAN_OPTIONS=detect_leaks=0 bash scripts/build.sh "$@" -DHOPHOME_WERROR=ON; }

run_ctest() {  # dir, extra ctest args...
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" || failed+=("$dir")
}

if build build-asan -DHOPHOME_SANITIZE=ON -DHOPHOME_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1 run_ctest build-asan
else
  failed+=("build-asan")
fi

if build build-tsan -DHOPHOME_TSAN=ON -DHOPHOME_BENCH=OFF; then
  run_ctest build-tsan -L thread --no-tests=ignore
else
  failed+=("build-tsan")
fi

if command -v clang++ >/dev/null; then
  if CC=clang CXX=clang++ build build-fuzz -DHOPHOME_FUZZ=ON -DHOPHOME_TESTS=OFF \
       -DHOPHOME_RESOURCES=OFF; then
    run_ctest build-fuzz -L fuzz --no-tests=ignore
  else
    failed+=("build-fuzz")
  fi
else
  echo "clang++ not found: fuzz targets skipped"
fi

if build build -DHOPHOME_TESTS=ON -DHOPHOME_BENCH=ON; then
  run_ctest build
else
  failed+=("build")
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
