#!/usr/bin/env bash
# CI: builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer included), seeds them from the sample disc and
# runs each for a bounded time. A crash, a sanitizer report, a leak or a
# time-out fails the step, and the input that caused it is printed.
#
# BUILD_DIR (default build-fuzz), JOBS (default: all cores) and FUZZ_SECONDS
# (default 60 per target) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build-fuzz}"
jobs="${JOBS:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"
root="$PWD/$build"

start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTESK_BUILD_FUZZ=ON -DBUILD_TESTING=OFF -DTESK_BUILD_TOOLS=ON
cmake --build "$build" -j"$jobs"
built=$(date +%s)

# Seeds are made afresh at every run from the sample disc; the corpora that
# the runs grow stay in the build folder for the next run on this machine.
seeds="$root/fuzz-seeds"
rm -rf "$seeds" "$root/fuzz-artifacts"
mkdir -p "$seeds" "$root/fuzz-artifacts"
if [ -x "$root/tools/make-sample-disc" ]; then
  rm -rf "$root/fuzz-disc"
  "$root/tools/make-sample-disc" "$root/fuzz-disc" >/dev/null
  "$root/fuzz/make-fuzz-seeds" "$root/fuzz-disc" "$seeds"
  # The image reader starts from a small ISO of three of the disc's files:
  # plain (the volume descriptor on), and as a cue sheet with its track.
  if command -v genisoimage >/dev/null; then
    mkdir -p "$root/fuzz-iso" "$seeds/image_reader"
    cp "$root/fuzz-disc/RESULT.PRG" "$root/fuzz-disc/TITLE.PRG" "$root/fuzz-disc/MENUEN.CGB" \
      "$root/fuzz-iso/"
    # Unpadded: the padding's empty sectors would only slow every run.
    genisoimage -quiet -no-pad -o "$root/fuzz.iso" "$root/fuzz-iso"
    { printf '\001'; tail -c +$((16 * 2048 + 1)) "$root/fuzz.iso"; } >"$seeds/image_reader/iso"
    { printf '\007FILE "track.bin" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n\000'
      tail -c +$((16 * 2048 + 1)) "$root/fuzz.iso"; } >"$seeds/image_reader/cue"
    # The same ISO in each of the older image formats (Alcohol, CloneCD,
    # Nero, DiscJuggler, loose sectors, ECM).
    "$root/fuzz/make-image-seeds" "$root/fuzz.iso" "$seeds/image_reader" >/dev/null
    # And inside archives: a zip, a tar.gz and (with 7zz) a 7z of it, as
    # files on disk (the input's first byte 0x23).
    python3 - "$root/fuzz.iso" "$root/fuzz-archive" <<'PYTHON'
import sys
import tarfile
import zipfile
with zipfile.ZipFile(sys.argv[2] + ".zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1], "disc.iso")
with tarfile.open(sys.argv[2] + ".tar.gz", "w:gz") as t:
    t.add(sys.argv[1], "disc.iso")
PYTHON
    if command -v 7zz >/dev/null; then
      rm -f "$root/fuzz-archive.7z"
      7zz a -bd -bso0 "$root/fuzz-archive.7z" "$root/fuzz.iso" >/dev/null
    fi
    for kind in zip tar.gz 7z; do
      [ -f "$root/fuzz-archive.$kind" ] || continue
      { printf '\043'; cat "$root/fuzz-archive.$kind"; } >"$seeds/image_reader/$kind"
    done
    # The whole read for track digests starts from that ISO alone, and as a
    # cue sheet with its track file (track_digest_fuzz.cpp lays them out).
    mkdir -p "$seeds/track_digest"
    python3 - "$root/fuzz.iso" "$seeds/track_digest" <<'PYTHON'
import sys
iso = open(sys.argv[1], "rb").read()
sheet = b'FILE "track.bin" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n'
for name, first, files in (("iso", 1, (iso, b"")), ("cue", 4, (sheet, iso))):
    with open(f"{sys.argv[2]}/{name}", "wb") as out:
        out.write(bytes([first]) + len(files[0]).to_bytes(3, "big") + files[0] + files[1])
PYTHON
    # The CHD reader starts from that ISO made into CHD files by chdman: each
    # CD codec, each generic one and stored hunks, one frame per hunk, and a
    # raw mode 1 track in hunks of four frames.
    if command -v chdman >/dev/null; then
      mkdir -p "$seeds/chd"
      for codec in cdlz cdzl cdfl zlib lzma huff flac none; do
        chdman createcd -f -c "$codec" -hs 2448 -i "$root/fuzz.iso" -o "$seeds/chd/$codec.chd" \
          >/dev/null 2>&1
      done
      python3 - "$root/fuzz.iso" "$root/fuzz-raw.bin" <<'PYTHON'
import sys
iso = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for i in range(len(iso) // 2048):
        out.write(b"\0" + b"\xff" * 10 + b"\0" + bytes(3) + b"\1" + iso[i * 2048:(i + 1) * 2048]
                  + bytes(288))
PYTHON
      printf 'FILE "fuzz-raw.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' \
        >"$root/fuzz-raw.cue"
      chdman createcd -f -hs 9792 -i "$root/fuzz-raw.cue" -o "$seeds/chd/raw.chd" >/dev/null 2>&1
      for chd in "$seeds"/chd/*.chd; do
        { printf '\001\377\377\377'; cat "$chd"; } >"$seeds/track_digest/$(basename "$chd")"
      done
    else
      echo "fuzz: no chdman, the CHD reader starts from an empty corpus"
    fi
  fi
else
  echo "fuzz: no sample disc tool, targets start from empty corpora"
fi

# The dat reader starts from a small dat of each form (the first byte picks it).
mkdir -p "$seeds/dat"
printf '\001<?xml version="1.0"?>\n<datafile><header><name>S</name></header><game name="G">%s</game></datafile>\n' \
  '<rom name="g.bin" size="4" crc="01020304" sha1="00112233445566778899aabbccddeeff00112233"/>' \
  >"$seeds/dat/xml"
printf '\000clrmamepro ( name "S" )\ngame ( name "G" rom ( name "g.bin" size 4 crc %s ) )\n' \
  '01020304 sha1 00112233445566778899aabbccddeeff00112233' >"$seeds/dat/text"

# The targets' scratch folders stay inside the build folder.
export TMPDIR="$root/fuzz-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
passed=0
failed=0
summary=()
# The targets run side by side, each on its own core, for the same time.
run_target() {
  local target=$1 name corpus seed_dir log t0 rc=0
  name=$(basename "$target")
  corpus="$root/fuzz-corpus/$name"
  mkdir -p "$corpus"
  # Seed folders are named after the target less its _fuzz suffix.
  seed_dir="$seeds/${name%_fuzz}"
  local dirs=("$corpus")
  [ -d "$seed_dir" ] && dirs+=("$seed_dir")
  log="$root/fuzz-artifacts/$name.log"
  t0=$(date +%s)
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz-artifacts/$name-" "${dirs[@]}" >"$log" 2>&1 || rc=$?
  echo "$rc $(($(date +%s) - t0))" >"$root/fuzz-artifacts/$name.status"
}
targets=("$root"/fuzz/*_fuzz)
for target in "${targets[@]}"; do
  echo "== $(basename "$target"): ${seconds} s"
  run_target "$target" &
done
wait
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log="$root/fuzz-artifacts/$name.log"
  read -r rc took <"$root/fuzz-artifacts/$name.status" || { rc=1; took=0; }
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  summary+=("$name: ${execs:-?} runs, ${rate:-?} exec/s, ${cov:-no coverage line}, $took s, exit $rc")
  if [ "$rc" -ne 0 ] || compgen -G "$root/fuzz-artifacts/$name-*" >/dev/null; then
    status=1
    failed=$((failed + 1))
    echo "$name FAILED (exit $rc); the end of its log:"
    tail -n 60 "$log"
    for artifact in "$root/fuzz-artifacts/$name"-*; do
      [ -f "$artifact" ] || continue
      echo "-- artifact $artifact ($(wc -c <"$artifact") bytes), first 512 bytes:"
      od -A x -t x1z -N 512 "$artifact"
    done
  else
    passed=$((passed + 1))
  fi
done
done_at=$(date +%s)

printf '%s\n' "${summary[@]}"
echo "fuzz: build $((built - start)) s, runs $((done_at - built)) s"
echo "fuzz: $passed passed, $failed failed"
exit "$status"
