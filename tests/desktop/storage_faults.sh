#!/usr/bin/env bash
# Storage that refuses a save, with real processes: storage_faults.sh HOPHOME WORK CASE
#   directory  a directory stands where save.dat goes
#   readonly   the storage is a read-only tmpfs (remounted so after a first save)
#   full       the storage is a small tmpfs filled to the last byte
# Each run plays into the first level and wins it, which saves. The failure
# must be logged (naming save.dat and the reason) and shown to the player, the
# game must go on to the result (exit 0), and what stood there before must
# be intact. Mounting needs the right to mount (root in a namespace that
# allows it): without it the mounted cases exit 77 saying why (a skip).
set -u
hophome=$1 work=$2 case=$3
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL ($case): $*"; [ -f "$work/run.log" ] && tail -n 15 "$work/run.log"; exit 1; }

# Into the first level, the swipe that wins it, the result.
{ cat "$(dirname "$0")/walk_to_first_level.script"; printf 'swipe 460 450 460 300 0.2\nwait 3\n'; } \
  >"$work/win.script" || exit 1
play() {  # storage dir
  timeout -s KILL 60 "$hophome" --headless --script "$work/win.script" --storage "$1" \
    --verbose >/dev/null 2>"$work/run.log"
}
expect_told() {  # save path, reason
  local rc=$1 save=$2 reason=$3
  [ "$rc" -eq 0 ] || fail "the game exited $rc"
  grep -qF "error: data: cannot save $save: $reason" "$work/run.log" ||
    fail "no log line 'cannot save $save: $reason'"
  grep -qF "told the player that $save cannot be saved" "$work/run.log" ||
    fail "the player was not told"
  [ "$(grep -c "told the player" "$work/run.log")" -eq 1 ] || fail "told more than once"
  grep -qF "info: app: scene end" "$work/run.log" || fail "the game did not go on to the result"
}
mounted=""
cleanup() { [ -n "$mounted" ] && umount "$mounted" 2>/dev/null; }
trap cleanup EXIT
mount_tmpfs() {  # dir size
  mkdir -p "$1"
  local why
  if ! why=$(mount -t tmpfs -o "size=$2" tmpfs "$1" 2>&1); then
    echo "SKIP ($case): cannot mount a tmpfs here: $why"
    exit 77
  fi
  mounted=$1
}

case "$case" in
  directory)
    save="$work/storage/org.hophome.game/save.dat"
    mkdir -p "$save" && echo kept >"$save/inside"
    play "$work/storage"
    expect_told $? "$save" "Is a directory"
    [ "$(cat "$save/inside")" = kept ] || fail "the directory's content changed"
    [ "$(ls "$save")" = inside ] || fail "the directory gained entries"
    ;;
  readonly | full)
    mount_tmpfs "$work/mnt" 256k
    save="$work/mnt/org.hophome.game/save.dat"
    play "$work/mnt" || fail "the first run (writable) exited $?"
    grep -qF "info: app: scene end" "$work/run.log" || fail "the first run did not win the level"
    [ "$(stat -c %s "$save" 2>/dev/null)" = 14148 ] || fail "the first run saved no save.dat"
    cp "$save" "$work/before.dat"
    if [ "$case" = readonly ]; then
      why=$(mount -o remount,ro "$work/mnt" 2>&1) || { echo "SKIP ($case): cannot remount read-only: $why"; exit 77; }
      reason="Read-only file system"
    else
      # Every block taken: the next save cannot write its temporary copy.
      dd if=/dev/zero of="$work/mnt/filler" bs=4k status=none 2>/dev/null
      dd if=/dev/zero of="$work/mnt/filler2" bs=1 status=none 2>/dev/null
      reason="No space left on device"
    fi
    play "$work/mnt"
    expect_told $? "$save" "$reason"
    cmp -s "$save" "$work/before.dat" || fail "save.dat changed"
    ls "$work/mnt/org.hophome.game" | grep -q "tmp[0-9]" && fail "a temporary file was left"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
echo "ok ($case): the failed save was logged and shown, the game went on, the old state is intact"
