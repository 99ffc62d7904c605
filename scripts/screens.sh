#!/usr/bin/env bash
# Pictures of every scene of the game, drawn by the headless program from
# input scripts: the start screen, the splash, the main menu, the level
# picker, the tutorial, a level with its targets, a hint, the result, game
# over, the picker with radishes won, a position with no win left, the stage
# clear, the failed-save notice and the error screen.
#
#   scripts/screens.sh [--build DIR] [--out DIR] [--language CODE] [--width N]
#
#   --build DIR      the build tree with hophome and respack (default build/,
#                    built with scripts/build.sh when the programs are missing)
#   --out DIR        where the pictures go (default docs/screens/, the README's)
#   --language CODE  the game's language (default en)
#   --width N        each picture N pixels wide in a palette of 256 colours
#                    (respack thumb; default 200); 0 keeps the full 800 x 1280
#
# Every run starts from fresh storage with the game's clock standing still
# (--clock), so the same game draws the same pictures; the test
# readme_screens regenerates them and compares them with the committed ones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build out=$root/docs/screens language=en width=200
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --language) language=$2; shift 2 ;;
    --width) width=$2; shift 2 ;;
    *) echo "usage: scripts/screens.sh [--build DIR] [--out DIR] [--language CODE] [--width N]" >&2
       exit 2 ;;
  esac
done
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
case "$out" in /*) ;; *) out=$PWD/$out ;; esac
hophome=$build/src/host/hophome respack=$build/tools/respack/respack
if [ ! -x "$hophome" ] || [ ! -x "$respack" ]; then
  (cd "$root" && bash scripts/build.sh "$build")
fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# run NAME [hophome options...] < script: one launch from fresh storage; the
# script's shots land in $work/shots.
mkdir -p "$work/shots"
run() {
  local name=$1; shift
  cat >"$work/$name.script"
  rm -rf "$work/storage-$name"
  mkdir -p "$work/storage-$name"
  if [ -n "${SAVE_AS_DIRECTORY:-}" ]; then
    mkdir -p "$work/storage-$name/org.hophome.game/save.dat"
  fi
  (cd "$work/shots" && timeout -s KILL 120 "$hophome" --headless --clock 1767225600 \
     --language "$language" --storage "$work/storage-$name" --script "$work/$name.script" "$@" \
     >"$work/$name.log" 2>&1) || { echo "screens: the $name run failed:"; tail -n 20 "$work/$name.log"; exit 1; }
}

# The way a new player goes: launch, Play Now, the splash, the menu, "Easy",
# the tutorial level won, the next level with its targets and the keys'
# legend, a hint followed to the house, and back to the picker.
run flow <<'EOF'
wait 0.5
shot 01-start.png
tap 510 810          # Play Now
wait 0.6
shot 02-splash.png
wait 1.5
shot 03-menu.png
tap 400 585          # Easy
wait 0.2
shot 04-picker.png
tap 120 980          # level 1, the tutorial
wait 0.8
shot 05-tutorial.png
wait 0.4
swipe 461.7 445 461.7 295 0.2
wait 3
shot 06-result.png
tap 400 285          # next level
wait 1
shot 07-play.png
key h
wait 1
shot 08-hint.png
key up               # the hint's swipe
wait 3
shot 09-result-after-hint.png
tap 220 285          # back to the picker
wait 1
shot 10-picker-won.png
EOF

# Easy 25: the middle rabbit slides left into a trap.
run gameover --level Easy:25 <<'EOF'
wait 1
key 2
key left
wait 3
shot 11-game-over.png
EOF

# Easy 9: up into the corner by the roadblock, where no win is left.
run nowin --level Easy:9 <<'EOF'
wait 1
key up
wait 1.5
key h
wait 1
shot 12-no-win.png
EOF

# Easy 25 won by its stored line (the keys choose the rabbits): the mode's
# last level leads to the stage clear.
run stageclear --level Easy:25 <<'EOF'
wait 1
key 1
key right
wait 4
key 2
key up
wait 4
key 1
key left
wait 4
key 2
key down
wait 4
key 1
key down
wait 5
shot 13-stage-clear.png
EOF

# A directory where the save goes: the level is won, the save fails, the
# player is told.
SAVE_AS_DIRECTORY=1 run savefailed --level Easy:2 <<'EOF'
wait 1
key up
wait 3
shot 14-save-failed.png
EOF

# Resources without the Easy levels: the play scene cannot work, and the
# error screen names the file.
cp -r "$build/Resources" "$work/resources"
rm -f "$work/resources/Easy.txt.cpt"
run error --level Easy:1 --resources "$work/resources" <<'EOF'
wait 1
shot 15-error.png
EOF

rm -f "$out"/[0-9][0-9]-*.png
for shot in "$work"/shots/*.png; do
  if [ "$width" -eq 0 ]; then
    cp "$shot" "$out/"
  else
    "$respack" thumb "$shot" "$out/$(basename "$shot")" "$width"
  fi
done
echo "screens: $(ls "$out"/[0-9][0-9]-*.png | wc -l) pictures in $out ($(du -ck "$out"/[0-9][0-9]-*.png | tail -n 1 | cut -f1) KB)"
