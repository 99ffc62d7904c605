#!/usr/bin/env bash
# The corruption matrix: every file of the built resource tree, one at a time,
# cut to half its length, zeroed, with one byte flipped, and deleted; each
# damaged tree is played headless from the start screen through the splash,
# the main menu and the picker into the first level. A run passes when it
# exits 0 within its time limit with no sanitizer report, ends in the scene
# the rules give (the first level, or the error screen naming the file the
# failed scene needed), and, for a file the walk reads, has a warning or error
# line naming the damaged file. Prints the matrix and exits non-zero when any
# run failed.
#
#   reliability-corruption.sh [--sample] [HOPHOME]
#     --sample   only a few files that cover every file type (the test suite's run)
#     HOPHOME    the program (default $HOPHOME_BUILD_DIR/src/host/hophome)
#   HOPHOME_BUILD_DIR  build tree (default build/); its Resources/ is damaged
#   HOPHOME_JOBS       runs at once (default: the core count)
#   CORRUPTION_WORK    scratch folder (default $HOPHOME_BUILD_DIR/corruption)
set -uo pipefail
cd "$(dirname "$0")/.."
sample=0
if [ "${1:-}" = "--sample" ]; then sample=1; shift; fi
dir=${HOPHOME_BUILD_DIR:-build}
hophome=$(realpath "${1:-$dir/src/host/hophome}")
resources=$(realpath "$(dirname "$hophome")/../../Resources" 2>/dev/null || true)
[ -d "$resources" ] || resources=$(realpath "$dir/Resources")
jobs=${HOPHOME_JOBS:-$(nproc)}
work=$(realpath -m "${CORRUPTION_WORK:-$dir/corruption}")
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
[ -x "$hophome" ] || { echo "no program $hophome (build first)"; exit 1; }
[ -d "$resources" ] || { echo "no resource tree $resources"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1

# The walk into the first level, in German, so that a damaged German text
# sheet or dictionary falls back to the English one.
cp tests/desktop/walk_to_first_level.script "$work/walk.script" || exit 1
run_game() {  # resource dir, storage dir, log file
  timeout -s KILL 60 "$hophome" --headless --script "$work/walk.script" --resources "$1" \
    --storage "$2" --language de --verbose >/dev/null 2>"$3"
}

# Which files the intact walk reads, and that it ends in the level.
run_game "$resources" "$work/intact-storage" "$work/intact.log"
rc=$?
last_scene() {  # log file -> the scene ("play"), "error:FILE" or "none"
  grep -E "info: app: scene |showing the error screen" "$1" | tail -n 1 |
    sed -E 's/.*info: app: scene ([^ ]*).*/\1/; s/.*cannot work without ([^:]*): showing.*/error:\1/' |
    grep . || echo none
}
if [ $rc -ne 0 ] || [ "$(last_scene "$work/intact.log")" != play ]; then
  echo "the intact tree does not reach the first level (exit $rc):"; tail -n 20 "$work/intact.log"
  exit 1
fi
read_files=$(grep -oE "info: files: read [^ ]+" "$work/intact.log" | sed 's|.*/||' | sort -u)

# The rules: the scenes that cannot work without a file, and what they name.
expected() {  # file -> expected last scene
  case "$1" in
    start_game.*) echo error:start_game.plist.cpt ;;
    menu.* | res.txt.cpt) echo error:menu.plist.cpt ;;
    game.*) echo error:game.plist.cpt ;;
    Easy.txt.cpt) echo error:Easy.txt.cpt ;;
    *) echo play ;;
  esac
}

if [ $sample -eq 1 ]; then
  # One of every kind of file: sheets' lists and pictures (a required one and
  # a language's), a JPEG, a level file, a dictionary, the font, a package, a
  # sound and a licence text.
  files="game.plist.cpt menu.png.cpt text_de.plist.cpt start_background.jpg.cpt Easy.txt.cpt
         de.xml.cpt font.ttf.cpt startitems.pkg background.mp3 font.ttf.LICENSE.txt"
else
  files=$(cd "$resources" && ls)
fi
damages="truncate zero flip delete"

one_run() {  # file damage -> "file damage verdict"
  local file=$1 damage=$2 case_dir="$work/$1.$2"
  mkdir -p "$case_dir" && cp -r "$resources" "$case_dir/res" || { echo "$file $damage setup"; return; }
  local target="$case_dir/res/$file" size
  size=$(stat -c %s "$target")
  case "$damage" in
    truncate) truncate -s $((size / 2)) "$target" ;;
    zero) head -c "$size" /dev/zero >"$target" ;;
    flip)
      local at=$((size / 2)) byte
      byte=$(od -An -tu1 -j "$at" -N1 "$target" | tr -d ' ')
      printf "$(printf '\\%03o' $((byte ^ 0x5A)))" |
        dd of="$target" bs=1 seek="$at" conv=notrunc status=none
      ;;
    delete) rm -f "$target" ;;
  esac
  run_game "$case_dir/res" "$case_dir/storage" "$case_dir/run.log"
  local rc=$? verdict=ok scene want
  scene=$(last_scene "$case_dir/run.log")
  want=$(expected "$file")
  if [ $rc -ge 124 ]; then
    verdict="hang-or-crash(exit $rc)"
  elif [ $rc -ne 0 ]; then
    verdict="exit-$rc"
  elif grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" "$case_dir/run.log"; then
    verdict=sanitizer
  elif [ "$scene" != "$want" ]; then
    verdict="ended-in-$scene-not-$want"
  elif grep -qxF "$file" <<<"$read_files" &&
       ! grep -E "(warning|error): " "$case_dir/run.log" | grep -qF "$file"; then
    verdict=no-log-line
  fi
  [ "$verdict" = ok ] && rm -rf "$case_dir/res"
  echo "$file $damage $verdict"
}
export -f one_run run_game last_scene expected
export work hophome resources read_files

start=$(date +%s)
results=$(for f in $files; do for d in $damages; do echo "$f $d"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'one_run "$0" "$1"')
seconds=$(( $(date +%s) - start ))

printf '%-28s %-10s %-10s %-10s %-10s %s\n' file truncate zero flip delete "ends in"
failures=0
for f in $files; do
  row=$(printf '%-28s' "$f")
  for d in $damages; do
    v=$(grep -E "^$(sed 's/[.]/[.]/g' <<<"$f") $d " <<<"$results" | cut -d' ' -f3-)
    [ "$v" = ok ] || failures=$((failures + 1))
    row+=$(printf ' %-10s' "${v:-missing}")
  done
  echo "$row $(expected "$f")"
done
total=$(( $(wc -w <<<"$files") * 4 ))
echo "corruption matrix: $(wc -w <<<"$files") files x 4 damages = $total runs, $failures failed, ${seconds}s"
[ $failures -eq 0 ] || { echo "failed runs keep their logs under $work"; exit 1; }
rm -rf "$work"
