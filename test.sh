#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh              the normal build in build/
#   ./test.sh --sanitize   the same suite built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  # Leaks inside Qt's and fontconfig's own caches are not the program's.
  # The build runs the demo catalogue tool, so they hold for it as well.
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_SANITIZE=ON \
    -DVORNA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build-sanitize -j2
  ctest --test-dir build-sanitize --output-on-failure -j2
else
  scripts/build.sh
  ctest --test-dir build --output-on-failure -j2
fi
