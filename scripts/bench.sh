#!/usr/bin/env bash
# Builds and runs every benchmark, one after the other (offscreen for the
# windows; the process benchmark also on a private X display of a usual
# workshop screen, 1920 x 1080), and writes their figures to
# build/benchmarks/results/.
#   scripts/bench.sh [extra Google Benchmark options, e.g. --benchmark_filter=Dxf]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
results=build/benchmarks/results
mkdir -p "$results"
export QT_QPA_PLATFORM=offscreen
for b in vorna-benchmarks vorna-preview-benchmark vorna-stock-benchmark vorna-output-benchmark vorna-check-benchmark vorna-process-benchmark; do
  echo "== $b"
  display=()
  if [ "$b" = vorna-process-benchmark ]; then display=(xvfb-run -a -s "-screen 0 1920x1080x24"); fi
  "${display[@]}" build/benchmarks/"$b" --benchmark_out="$results/$b.json" --benchmark_out_format=json "$@"
done
echo "Figures in $results/"
