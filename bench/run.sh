#!/usr/bin/env bash
# Builds the headless command and the benchmarks in release and runs the job benchmark: the job
# beside cp and the durable floor of a rewrite in place (or, with --sheets, beside cat of the
# sheet pages it walks).
#   bench/run.sh [--mb N | --links N | --broken N | --long-link MB] [--quiet] [--runs N] [--sheets N] [--keep]
# --broken and --long-link measure the memory of the command's log (see format_bench.cpp).
#   bench/run.sh --log-view [--lines N] [--every N]
# appends N lines (100,000) to the window's log pane, offscreen, in a build with the window.
# BUILD_DIR chooses the build folder (default build/bench; build/bench-window for --log-view).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--log-view" ]; then
  shift
  build="${BUILD_DIR:-$here/build/bench-window}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_APP=ON -DTARVELO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j2 --target tarvelo-log-view-bench tarvelo-window-latency-bench >/dev/null
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$build/bench/tarvelo-log-view-bench" "$@"
fi
build="${BUILD_DIR:-$here/build/bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_APP=OFF -DTARVELO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tarvelo-cli tarvelo-format-bench tarvelo-probe-bench >/dev/null
exec "$build/bench/tarvelo-format-bench" "$@"
