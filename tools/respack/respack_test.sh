#!/usr/bin/env bash
# Runs the real respack binary: respack_test.sh RESPACK WORKDIR.
set -u
respack=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE DESCRIPTION COMMAND...: the command exits with CODE.
expect() {
  local want=$1 what=$2; shift 2
  "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want ($(cat err.txt))"
  if [ "$want" -ne 0 ] && [ "$(wc -l <err.txt)" -ne 1 ]; then
    [ "$want" -eq 2 ] || fail "$what: wanted one line on stderr, got: $(cat err.txt)"
  fi
}

printf 'Info {\nversion=3\n}\n' >plain.txt
: >empty.txt
head -c 1000 /dev/urandom >random.bin

# Round trips, the empty payload included.
for f in plain.txt empty.txt random.bin; do
  expect 0 "encipher $f" "$respack" encipher "$f" "$f.cpt"
  size=$(stat -c %s "$f")
  framed=$(( (size + 3 + 7) / 8 * 8 ))
  [ "$(stat -c %s "$f.cpt")" -eq "$framed" ] || fail "$f.cpt is not $framed bytes"
  expect 0 "decipher $f.cpt" "$respack" decipher "$f.cpt" "$f.back"
  cmp -s "$f" "$f.back" || fail "$f did not survive the round trip"
done
cmp -s plain.txt plain.txt.cpt && fail "encipher wrote the plain text"

# A bad frame is refused and leaves no output.
expect 1 "decipher of a plain file" "$respack" decipher random.bin bad.out
[ -e bad.out ] && fail "decipher left bad.out behind"
head -c 12 random.bin >twelve.bin
expect 1 "decipher of 12 bytes" "$respack" decipher twelve.bin bad.out
expect 1 "decipher of an empty file" "$respack" decipher empty.txt bad.out
[ -e bad.out ] && fail "decipher left bad.out behind"

# Packages: base names, NAME=PATH, and refusals that leave nothing behind.
mkdir -p sub
printf 'icon' >sub/icon.png
expect 0 "pkg" "$respack" pkg good.pkg sub/icon.png doc.xml=plain.txt
[ -s good.pkg ] || fail "pkg wrote nothing"
expect 0 "decipher pkg" "$respack" decipher good.pkg good.raw
grep -q 'icon.png' good.raw || fail "entry icon.png missing from the index"
grep -q 'doc.xml' good.raw || fail "entry doc.xml missing from the index"

name32=$(printf 'n%.0s' $(seq 32))
name31=$(printf 'n%.0s' $(seq 31))
expect 0 "pkg with a 31-byte name" "$respack" pkg ok31.pkg "$name31=plain.txt"
expect 1 "pkg with a 32-byte name" "$respack" pkg bad.pkg "$name32=plain.txt"
[ -e bad.pkg ] && fail "pkg left bad.pkg behind after a long name"
expect 1 "pkg with a missing file" "$respack" pkg bad.pkg plain.txt no-such-file
[ -e bad.pkg ] && fail "pkg left bad.pkg behind after a missing file"
expect 1 "pkg with a directory as input" "$respack" pkg bad.pkg sub
[ -e bad.pkg ] && fail "pkg left bad.pkg behind after a directory input"
expect 1 "pkg with duplicate names" "$respack" pkg bad.pkg a=plain.txt a=empty.txt
cp good.pkg keep.pkg
expect 1 "pkg over an existing package with a missing file" "$respack" pkg keep.pkg no-such-file
cmp -s good.pkg keep.pkg || fail "a refused pkg changed the existing output"
expect 1 "encipher into a missing directory" "$respack" encipher plain.txt no/such/dir.cpt
ls ./*.tmp* >/dev/null 2>&1 && fail "temporary files left behind"

# thumb: a picture of the README's, smaller, in a palette, the same bytes each time.
picture=$(dirname "$(realpath "$0")")/../../docs/screens/03-menu.png
expect 0 "thumb" "$respack" thumb "$picture" small.png 50
expect 0 "thumb again" "$respack" thumb "$picture" again.png 50
cmp -s small.png again.png || fail "thumb gave different bytes for the same picture"
[ "$(od -An -tu1 -j16 -N4 small.png | tr -d ' ')" = 00050 ] || fail "small.png is not 50 pixels wide"
[ "$(od -An -tu1 -j25 -N1 small.png | tr -d ' ')" = 3 ] || fail "small.png is not a palette picture"
for width in 0 201 x; do
  expect 1 "thumb $width pixels wide" "$respack" thumb "$picture" bad.png "$width"
  [ -e bad.png ] && fail "thumb left bad.png behind at width $width"
done
expect 1 "thumb of a file that is no picture" "$respack" thumb plain.txt bad.png 10

# Bad arguments: usage and exit 2.
expect 2 "no command" "$respack"
expect 2 "unknown command" "$respack" frobnicate a b
expect 2 "encipher with one argument" "$respack" encipher plain.txt
expect 2 "pkg without files" "$respack" pkg out.pkg
expect 2 "thumb without a width" "$respack" thumb plain.txt out.png
grep -q usage err.txt || fail "no usage message"

[ "$failures" -eq 0 ] && echo "respack: all checks passed"
exit $((failures > 0))
