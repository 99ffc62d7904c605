#!/usr/bin/env bash
# Hostile inputs against the real program, each measured with /usr/bin/time:
# exit code, wall time, peak memory, and the game's line about it. Prints one
# table row per input. Uses the plain build (HOPHOME_BUILD_DIR, default build/).
#   reliability-hostile.sh
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${HOPHOME_BUILD_DIR:-build}
hophome=$(realpath "$dir/src/host/hophome")
respack=$(realpath "$dir/tools/respack/respack")
resources=$(realpath "$dir/Resources")
work=$(realpath -m "$dir/hostile")
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
[ -x "$hophome" ] && [ -x "$respack" ] || { echo "build first ($dir)"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
self=org.hophome.game

# A PNG of w x h pixels of one colour (small on disk, w x h x 4 bytes decoded).
png() {  # w h out
  python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys, zlib
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = b"\0" + b"\x80\x40\x20\xff" * w
z = zlib.compressobj(9)
body = b"".join(z.compress(row) for _ in range(h)) + z.flush()
open(out, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                      + chunk(b"IDAT", body) + chunk(b"IEND", b""))
EOF
}
# A downloaded showcase in storage/self/More/: games given as icon|name|info|appid lines.
showcase() {  # storage, then lines on stdin
  local more="$1/$self/More" xml="$work/zzz.xml" icons=()
  mkdir -p "$more"
  echo '<showcase><Info><item version="9"/></Info><en>' >"$xml"
  while IFS='|' read -r icon name info appid; do
    echo "<game icon=\"$icon\" name=\"$name\" info=\"$info\" appid=\"$appid\"/>" >>"$xml"
    icons+=("$icon=$work/icons/$icon")
  done
  echo '</en></showcase>' >>"$xml"
  "$respack" pkg "$more/startitems.pkg" "zzz.xml=$xml" "${icons[@]}" >/dev/null
}

# measure NAME EXPECTED-RC COMMAND...: runs it, prints the row.
printf '| %-44s | %-4s | %-8s | %-9s | %s\n' input exit seconds "peak MB" "the game says"
measure() {
  local name=$1; shift
  /usr/bin/time -v -o "$work/time.txt" timeout -s KILL 120 "$@" >/dev/null 2>"$work/err.txt"
  local rc=$?
  local secs mb line
  secs=$(grep "Elapsed (wall clock)" "$work/time.txt" | awk '{print $NF}')
  mb=$(( $(grep "Maximum resident" "$work/time.txt" | awk '{print $NF}') / 1024 ))
  line=$(grep -vE "^hophome: info:|^host:" "$work/err.txt" | grep -E "refused|cannot|not a|longer|bad|larger|declares" |
    head -n 1 | sed -E "s|$work/||g")
  printf '| %-44s | %-4s | %-8s | %-9s | %s\n' "$name" "$rc" "$secs" "$mb" "${line:-(none)}"
}
fresh() { rm -rf "$work/st" && mkdir -p "$work/st/$self" && echo "$work/st"; }

mkdir -p "$work/icons"
png 112 112 "$work/icons/small.png"
png 4096 4096 "$work/icons/big.png"
for i in $(seq 1 60); do cp "$work/icons/big.png" "$work/icons/big$i.png"; done

s=$(fresh); measure "intact start (for comparison)" "$hophome" --headless --storage "$s"
s=$(fresh); long=$(head -c 100000 /dev/zero | tr '\0' N)
echo "small.png|$long|About|com.example.long" | showcase "$s"
measure "showcase game name of 100,000 characters" "$hophome" --headless --storage "$s"
s=$(fresh); for i in $(seq 1 60); do echo "big$i.png|Big $i|About|com.example.big$i"; done | showcase "$s"
measure "60 showcase icons of 4096 x 4096" "$hophome" --headless --storage "$s"
s=$(fresh); echo "small.png|Bad|About|com.example.a&#1;&#2;openstore" | showcase "$s"
measure "showcase appid with control bytes" "$hophome" --headless --storage "$s"
s=$(fresh); mkdir -p "$s/$self/More"; mkfifo "$s/$self/More/startitems.pkg"
measure "downloaded package that is a FIFO" "$hophome" --headless --storage "$s"
s=$(fresh); mkdir -p "$s/$self/More"; ln -s /dev/zero "$s/$self/More/startitems.pkg"
measure "downloaded package linked to /dev/zero" "$hophome" --headless --storage "$s"
s=$(fresh); mkfifo "$s/$self/save.dat"
measure "save.dat that is a FIFO" "$hophome" --headless --storage "$s"
s=$(fresh); ln -s /dev/zero "$s/$self/save.dat"
measure "save.dat linked to /dev/zero" "$hophome" --headless --storage "$s"
s=$(fresh); head -c 8 /dev/zero >"$s/$self/save.dat"; truncate -s 200M "$s/$self/save.dat"
measure "save.dat of 200 MB" "$hophome" --headless --storage "$s"
s=$(fresh); mkdir "$s/$self/save.dat"; printf 'wait 0.5\ntap 510 810\nwait 2.1\ntap 400 585\nwait 0.2\ntap 120 980\nwait 0.5\n' >"$work/walk.script"
measure "a directory named save.dat (walk to a level)" "$hophome" --headless --storage "$s" --script "$work/walk.script"
rm -rf "$work/res" && cp -r "$resources" "$work/res"
python3 - "$work/decl.png" <<'EOF'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(b"\0" * 100)) + chunk(b"IEND", b""))
EOF
"$respack" encipher "$work/decl.png" "$work/res/start_background.jpg.cpt" >/dev/null
s=$(fresh); measure "resource picture declaring 20000 x 20000" "$hophome" --headless --storage "$s" --resources "$work/res"
s=$(fresh); measure "host language ../../etc/x" "$hophome" --headless --storage "$s" --language ../../etc/x
printf 'wait 1e9\n' >"$work/wait.script"
s=$(fresh); measure "script line 'wait 1e9'" "$hophome" --headless --storage "$s" --script "$work/wait.script"
s=$(fresh); measure "--frames 99999999999999999999" "$hophome" --headless --storage "$s" --frames 99999999999999999999
mkdir -p "$work/script.dir"
s=$(fresh); measure "a directory as --script" "$hophome" --headless --storage "$s" --script "$work/script.dir"
rm -rf "$work"
