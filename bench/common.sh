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
