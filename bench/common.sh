# shellcheck shell=bash
# Shell part shared by the whole-run benchmark scripts next to this file; they
# source it.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# bench_options 'LETTER:VARIABLE ...' MIN MAX USAGE ARG...
# Sets each VARIABLE to the value of its option -LETTER (the variable keeps
# its default otherwise), then checks that MIN to MAX operands follow and
# leaves them in the array operands. A bad option or operand count ends the
# script with status 2.
bench_options() {
  local pairs=$1 min=$2 max=$3 usage=$4 letters='' item option OPTARG OPTIND=1
  shift 4
  for item in $pairs; do letters+=${item%%:*}:; done
  while getopts "$letters" option; do
    [ "$option" != '?' ] || exit 2
    for item in $pairs; do
      if [ "${item%%:*}" = "$option" ]; then printf -v "${item#*:}" %s "$OPTARG"; fi
    done
  done
  shift $((OPTIND - 1))
  if [ $# -lt "$min" ] || [ $# -gt "$max" ]; then
    echo "usage: $0 $usage" >&2
    exit 2
  fi
  # shellcheck disable=SC2034 # read by the sourcing script
  operands=("$@")
}

# bench_require HINT PROGRAM...: ends the script with status 1, naming the
# first PROGRAM that is not executable, followed by HINT.
bench_require() {
  local hint=$1 program
  shift
  for program; do
    [ -x "$program" ] || { echo "$0: $program is missing$hint" >&2; exit 1; }
  done
}

# bench_python ARG... <<'PYTHON': runs the Python program on standard input
# with the shared timing module importable and no byte code left beside it.
# Not through exec, so the caller's EXIT trap still removes its work folder.
bench_python() {
  PYTHONPATH=$bench_dir${PYTHONPATH:+:$PYTHONPATH} PYTHONDONTWRITEBYTECODE=1 python3 - "$@"
}

# bench_master: sets the array master to the ISO mastering command
# (genisoimage, or xorriso in its mkisofs mode); ends the script when there
# is neither.
bench_master() {
  if command -v genisoimage >/dev/null; then
    master=(genisoimage)
  elif command -v xorriso >/dev/null; then
    master=(xorriso -as mkisofs)
  else
    echo "$0: needs genisoimage or xorriso" >&2
    exit 1
  fi
}

# bench_sample_discs BUILD_DIR WORK PADDING_MB: the sample disc in WORK/sample,
# and in WORK/large the same with a padding file of PADDING_MB hexadecimal
# text of random bytes (about as compressible as game data), named to sort
# last so that the mastering tool puts it after the game files.
bench_sample_discs() {
  "$1/tools/make-sample-disc" "$2/sample" >/dev/null
  cp -R "$2/sample" "$2/large"
  python3 - "$2/large/ZPADDING.DAT" "$3" <<'PYTHON'
import os
import sys
with open(sys.argv[1], "w") as out:
    for _ in range(int(sys.argv[2])):
        out.write(os.urandom(512 * 1024).hex())
PYTHON
}
