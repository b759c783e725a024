#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them for a given time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]
# Findings are written to build-fuzz/findings/<target>/, the whole output of
# each run to build-fuzz/logs/<target>.log; the corpus grows in
# build-fuzz/corpus/<target>/, seeded from fuzz/corpus/<target>/. Scratch
# files of a run are removed when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(language ini catalogue kerning stock journal layout outline picture compose report news)

if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
  scripts/install-deps.sh --fuzz
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVORNA_BUILD_FUZZERS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2

mkdir -p build-fuzz/logs
# Caches that fontconfig and Qt keep for the whole run are no leaks of ours
# (the Qt targets lay out text).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  echo "== $t: ${seconds}s"
  # Every run has a scratch directory of its own, removed afterwards even
  # when the target ends by a crash or a timeout.
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorna-fuzz-$t-XXXXXX")
  TMPDIR="$scratch" build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"build-fuzz/logs/$t.log" 2>&1 || status=1
  rm -rf "$scratch"
  tail -n 12 "build-fuzz/logs/$t.log"
done
exit $status
