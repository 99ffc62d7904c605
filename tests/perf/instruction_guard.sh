#!/usr/bin/env bash
# The instruction-count guard: callgrind counts every instruction (all
# threads) of one fixed headless run of the real game -- launch, start
# screen, splash, main menu, picker, Easy 1 won -- and the count may not pass
# the committed baseline by more than 10 %. Counts, unlike times, do not
# depend on the machine's load.
#
# instruction_guard.sh HOPHOME SCRIPT BASELINE WORKDIR
# BASELINE holds "instructions N" (and the reasons it was last set). A change
# that costs instructions on purpose sets the new count there, with its reason,
# in the same commit. HOPHOME_GUARD_SLACK overrides the 10 % (a fraction).
set -uo pipefail
hophome=$1 script=$2 baseline=$3 work=$4
slack=${HOPHOME_GUARD_SLACK:-0.10}
rm -rf "$work" && mkdir -p "$work" || exit 1
base=$(awk '$1 == "instructions" { print $2 }' "$baseline")
[ -n "$base" ] || { echo "no 'instructions N' line in $baseline"; exit 1; }
SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  "$hophome" --headless --script "$script" --storage "$work/store" >"$work/run.log" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  tail -n 20 "$work/run.log"; echo "the scripted run failed under callgrind (exit $rc)"; exit 1
fi
# The script must still reach what it stands for: a run that stopped early
# would count few instructions and pass.
if ! grep -q "Play,Win,mode=0|round=0|homed=true" "$work/store"/*/host.log; then
  echo "the scripted run did not win Easy 1 (no win in the host log): fix $script"; exit 1
fi
count=$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/run.log")
[ -n "$count" ] || { tail -n 20 "$work/run.log"; echo "no instruction count from callgrind"; exit 1; }
python3 - "$count" "$base" "$slack" <<'PY'
import sys
count, base, slack = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
ratio = count / base
print("instructions, launch to Easy 1 won: %d against the baseline %d (%.3f x, limit %.2f x)"
      % (count, base, ratio, 1 + slack))
if ratio > 1 + slack:
    print("more than %d %% over the baseline: find what costs the extra instructions, or, when"
          " the cost is meant, set the new count in tests/perf/instructions.txt with the reason"
          % round(slack * 100))
    sys.exit(1)
if ratio < 1 - 2 * slack:
    print("note: well under the baseline; lower it in tests/perf/instructions.txt so the guard"
          " keeps its edge")
PY
