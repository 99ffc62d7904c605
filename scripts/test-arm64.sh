#!/usr/bin/env bash
# Cross-builds the library, the desktop program and the test programs for
# arm64 with Debian's aarch64 cross toolchain and multiarch :arm64 packages,
# and runs the headless test suite under qemu-user (the JVM tests excepted:
# they need an arm64 JVM). Prints the build and test times.
#   bash scripts/test-arm64.sh [BUILD_DIR]      (default build-arm64/)
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-arm64}
jobs=${HOPHOME_JOBS:-$(nproc)}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
bash scripts/install-deps.sh || { echo "dependency install failed"; exit 1; }
# libjack-jackd2-dev is named beside the mixer, or apt finds held broken
# packages (fluidsynth's jack dependency).
packages=(
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64
  libjack-jackd2-dev:arm64 libtinyxml2-dev:arm64 libpng-dev:arm64
  libdeflate-dev:arm64 libjpeg-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
  libegl-dev:arm64 libgles-dev:arm64 libegl-mesa0:arm64 libgl1-mesa-dri:arm64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    { echo "arm64 package install failed"; exit 1; }
fi

jdk=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
start=$(date +%s)
# jni.h is the same for every architecture; the arm64 JVM is not installed,
# so the in-process JVM tests are not built.
if ! bash scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
     -DHOPHOME_BENCH=OFF -DJAVA_JVM_LIBRARY=JAVA_JVM_LIBRARY-NOTFOUND -DJAVA_INCLUDE_PATH="$jdk/include" \
     -DJAVA_INCLUDE_PATH2="$jdk/include/linux" -DJAVA_AWT_INCLUDE_PATH="$jdk/include"; then
  exit 1
fi
built=$(date +%s)
file "$dir/src/host/jni/libhophome.so" | sed 's/,.*//'
# The window tests (the smoke tests, label "window") need an X server around an emulated
# program; they, like the JVM tests, are left to the native build. A test
# whose own script starts a built program gets a wrapper that runs it under
# qemu-user (hophome_program_command in CMakeLists.txt). Emulated, the
# longest tests (every level proved and replayed) run for minutes, so each
# test gets up to a quarter of an hour unless it sets its own limit.
ctest --test-dir "$dir" -j"$jobs" --timeout 900 -E "window_smoke" -LE window 2>&1 | tail -n 40
rc=${PIPESTATUS[0]}
done=$(date +%s)
echo "arm64: build $((built - start)) s, tests under qemu-user $((done - built)) s"
exit "$rc"
