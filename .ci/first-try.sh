#!/usr/bin/env bash
# A newcomer's first try, in a fresh Debian root: the README Set-up
# section's install line, clone, build-and-run command, dialogue and test
# command run there exactly as written (taken from the README, so the two
# cannot drift apart); the clone fetches the committed project from a copy
# put where the README's address is. Then, with every optional package
# installed, each group of optional packages is removed in turn and the test
# command run again from an empty build folder: each run must pass, and the
# skips it lists are shown. Runs as root (chroot and mounts).
# FIRST_TRY_JOBS=N: see below.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
# shellcheck source=fresh-root.sh
source .ci/fresh-root.sh

# The n-th shell block of the README's Set-up section.
setup_block() {
  awk -v want="$1" '
    /^## / { in_setup = ($0 == "## Set-up") }
    in_setup && /^```sh$/ { n++; inside = 1; next }
    inside && /^```$/ { inside = 0; next }
    inside && n == want { print }
  ' README.md
}

install_line=$(setup_block 1)
clone_command=$(setup_block 2)
setup_command=$(setup_block 3)
dialogue_command=$(setup_block 4)
test_command=$(setup_block 5)
optional_line=$(setup_block 6)
for block in install_line clone_command setup_command dialogue_command test_command optional_line; do
  if [ -z "${!block}" ]; then
    echo "first-try: README's Set-up section lacks its $block block" >&2
    exit 1
  fi
done
# The clone: its address, and the folder it makes and goes into.
address=$(sed -nE 's/.*git clone ([^ ]+).*/\1/p' <<<"$clone_command")
folder=$(sed -nE 's/.*&& cd ([^ ;&]+).*/\1/p' <<<"$clone_command")
if [ -z "$address" ] || [ -z "$folder" ]; then
  echo "first-try: the README's clone block is not 'git clone ADDRESS && cd FOLDER': $clone_command" >&2
  exit 1
fi

# Inside the root everything runs as root, where sudo is not installed.
as_root() { sed -E 's/(^|[;&|] *)sudo /\1/g' <<<"$1"; }

root="$(fresh_root_cache)/first-try-root"
fresh_root_leave "$root" 2>/dev/null || true
fresh_root_enter "$root"

# The committed state, not the working tree, as a repository that the
# README's clone command reads in place of its address.
mirror=/srv/$(basename "$address")
git init -q --bare "$root$mirror"
git -C "$project" push -q "$root$mirror" HEAD:refs/heads/main
git -C "$root$mirror" symbolic-ref HEAD refs/heads/main

# FIRST_TRY_JOBS=N caps what nproc says inside the root (through
# OMP_NUM_THREADS, which GNU nproc honours), for a machine shared with others.
jobs_cap=""
if [ -n "${FIRST_TRY_JOBS:-}" ]; then jobs_cap="export OMP_NUM_THREADS=$((FIRST_TRY_JOBS)) && "; fi

# Runs a command in the folder $here inside the root and prints its wall
# time; its output goes to the log when one is given, and is shown if the
# command fails.
timed() {
  local what=$1 command=$2 log=${3:-} start end status=0
  echo "--- $what"
  start=$EPOCHREALTIME
  if [ -n "$log" ]; then
    fresh_root_run "$root" "${jobs_cap}cd $here && $command" >"$log" 2>&1 || status=$?
  else
    fresh_root_run "$root" "${jobs_cap}cd $here && $command" || status=$?
  fi
  end=$EPOCHREALTIME
  awk -v what="$what" -v s="$start" -v e="$end" -v st="$status" \
    'BEGIN { printf "--- %s: %.1f s wall, exit status %d\n", what, e - s, st }'
  if [ "$status" -ne 0 ] && [ -n "$log" ]; then tail -n 60 "$log"; fi
  return "$status"
}

# The test command from an empty build folder, then the skips it listed.
test_run() {
  fresh_root_run "$root" "rm -rf /$folder/build"
  timed "$1" "$test_command" "$root/test-run.log"
  echo "configure said:"
  grep -E '^--   (on |off)  ' "$root/test-run.log" | sed 's/^--  //'
  grep -E 'tests passed' "$root/test-run.log"
  sed -n '/^No test was skipped\.$/p; /^[0-9]* tests\{0,1\} skipped, by reason/,$p' "$root/test-run.log" |
    grep . || { echo "first-try: the test command listed no skips" >&2; return 1; }
}

# The commands run in the root's top folder until the clone has made the
# project's, and in that one after.
here=/
timed "install line" "$(as_root "$install_line")" "$root/install.log"
echo "--- clone (from a copy of the project at $mirror)"
fresh_root_run "$root" "cd / && ${clone_command//"$address"/$mirror}"
here=/$folder
timed "build-and-run command" "$setup_command" "$root/setup.log"
tail -n 2 "$root/setup.log"
pictures=$(find "$root/$folder/out" -name '*.BMP' | wc -l)
[ "$pictures" = 25 ] || { echo "first-try: the set-up command wrote $pictures pictures, not 25" >&2; exit 1; }
printf 'q\n4\n' >"$root/answers"
rm -rf "$root/$folder/out"/*
timed "dialogue (answers q, 4)" "{ $dialogue_command; } </answers" "$root/dialogue.log"
pictures=$(find "$root/$folder/out" -name '*.BMP' | wc -l)
[ "$pictures" = 14 ] || { echo "first-try: the dialogue wrote $pictures pictures of group 4, not 14" >&2; exit 1; }
test_run "test command"

timed "optional packages" "$(as_root "$optional_line")" "$root/install.log"
test_run "test command, every optional package"

groups=("the CHD codec libraries:liblzma-dev libflac-dev libzstd-dev" "Pillow:python3-pil"
  "the locale sources:locales")
for group in "${groups[@]}"; do
  name=${group%%:*}
  packages=${group#*:}
  fresh_root_run "$root" "apt-get remove -y -qq $packages >/dev/null 2>&1"
  if [ "$name" = "the CHD codec libraries" ]; then
    # The build folder configured with them builds again without them.
    timed "rebuild in the same folder without $name" \
      "cmake -S . -B build && cmake --build build -j\"\$(nproc)\"" "$root/rebuild.log"
  fi
  test_run "test command without $name ($packages)"
  fresh_root_run "$root" "apt-get install -y -qq $packages >/dev/null 2>&1"
done

fresh_root_leave "$root"
echo "first try: passed"
