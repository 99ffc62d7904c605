#!/usr/bin/env bash
# The long reliability runs, beyond what the test command does: the kill test
# (300 SIGKILLs of the win loop), the random-input soak (at least 10
# simulated hours over many seeds) and the whole corruption matrix (every
# built resource file damaged four ways). Prints the figures of each part and exits
# non-zero when any part failed. Builds the plain tree first.
#   HOPHOME_BUILD_DIR  build tree (default build/)
#   HOPHOME_JOBS       parallel builds and soak seeds (default: the core count)
#   KILLS              kills of the kill test (default 300)
#   SOAK_SEEDS         seeds of the soak (default 20)
#   SOAK_MINUTES       simulated minutes per seed (default 30: 20 x 30 = 10 h)
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${HOPHOME_BUILD_DIR:-build}
jobs=${HOPHOME_JOBS:-$(nproc)}
kills=${KILLS:-300}
seeds=${SOAK_SEEDS:-20}
minutes=${SOAK_MINUTES:-30}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
failed=()

bash scripts/build.sh "$dir" -DHOPHOME_TESTS=ON || exit 1
autoplay=$dir/tools/autoplay/hophome-autoplay
work=$dir/reliability
mkdir -p "$work"

echo "== kill test: $kills kills"
"$autoplay" kill --kills "$kills" --seed "${KILL_SEED:-1}" --work "$work/kill" || failed+=(kill)

echo "== soak: $seeds seeds x $minutes simulated minutes"
soak_one() {  # seed
  "$autoplay" soak --seed "$1" --minutes "$minutes" >"$work/soak-$1.txt" 2>&1
  echo "$? $1"
}
export -f soak_one
export autoplay minutes work
soak_start=$(date +%s)
results=$(seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'soak_one {}')
errors=0
for s in $(seq 1 "$seeds"); do
  grep -h '^soak:\|^  replay:' "$work/soak-$s.txt"
done
while read -r rc seed; do
  [ "$rc" -eq 0 ] || errors=$((errors + 1))
done <<<"$results"
hours=$(cat "$work"/soak-*.txt | sed -n 's/.*: \([0-9.]*\) simulated minutes.*/\1/p' |
  awk '{m += $1} END {printf "%.1f", m / 60}')
echo "soak: $seeds seeds, $hours simulated hours without a failure, errors $errors," \
  "$(( $(date +%s) - soak_start )) s"
[ "$errors" -eq 0 ] || failed+=(soak)

echo "== corruption matrix: every resource file x 4 damages"
HOPHOME_BUILD_DIR=$dir bash scripts/reliability-corruption.sh || failed+=(corruption)

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "reliability: all parts passed"
