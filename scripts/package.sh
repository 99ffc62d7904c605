#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) in build-package/ and checks it:
# lintian finds no errors in it, its AppStream metadata and desktop entry
# validate, and the program installed from it starts headless from another
# working directory. Installs lintian, appstream and desktop-file-utils from
# Debian's packages when they are missing. Prints the package's path.
# Arguments are CMake settings for the package's build, e.g.
#   bash scripts/package.sh -DHOPHOME_PACKAGE_MAINTAINER="Name <address>"
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
tools=()
for p in lintian appstream desktop-file-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || tools+=("$p")
done
if [ ${#tools[@]} -ne 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
fi

dir=build-package
# A release build without the tests and benchmarks: what a player installs.
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DHOPHOME_TESTS=OFF -DHOPHOME_BENCH=OFF "$@"
rm -f "$dir"/hophome_*.deb
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { tail -n 30 "$dir/cpack.log"; exit 1; }
deb=$(ls "$dir"/hophome_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb"

status=0
# Errors fail; warnings are printed for a person to read.
lintian --tag-display-limit 0 "$deb" | tee "$dir/lintian.log" || true
if grep -q '^E:' "$dir/lintian.log"; then
  echo "lintian: errors in $deb"; status=1
else
  echo "lintian: no errors"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/org.hophome.game.metainfo.xml ||
  status=1
desktop-file-validate "$root"/usr/share/applications/org.hophome.game.desktop || status=1
# The packaged program from a working directory that is not the build's.
(cd "$root" && SDL_AUDIODRIVER=dummy "$root"/usr/games/hophome --headless --frames 240 \
   --storage "$root/storage") || { echo "the packaged program did not start"; status=1; }
grep -q "answer download" "$root"/storage/org.hophome.game/host.log ||
  { echo "the packaged program did not run its start-up"; status=1; }
exit $status
