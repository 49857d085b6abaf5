#!/usr/bin/env bash
# Builds the headless command and the benchmarks in release and runs the job benchmark: the job
# beside cp and the durable floor of a rewrite in place (or, with --sheets, beside cat of the
# sheet pages it walks).
#   bench/run.sh [--mb N | --links N] [--runs N] [--sheets N] [--keep]
# BUILD_DIR chooses the build folder (default build/bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build/bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_APP=OFF -DTARVELO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tarvelo-cli tarvelo-format-bench tarvelo-probe-bench >/dev/null
exec "$build/bench/tarvelo-format-bench" "$@"
