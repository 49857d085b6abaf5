#!/usr/bin/env bash
# Takes the picture of the window that the README shows (docs/screenshot.png): builds the window,
# starts it under Xvfb with the sample settings, drops a copy of samples/ on it (the samples
# themselves are never touched) and saves the window once the drop has been handled.
#
#   scripts/screenshot.sh [OUTPUT.png]
#
# TARVELO_BUILD_DIR: an already configured build folder to use instead of the release preset.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/docs/screenshot.png}"

if [ "${1:-}" = "--inside-display" ]; then
  # Second stage, on the virtual display: $2 demo binary, $3 settings folder, $4 items, $5 output.
  demo="$2" settings="$3" items="$4" out="$5"
  ready="$settings/.ready"
  "$demo" "$settings" "$ready" "$items" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 600); do
    [ -e "$ready" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the window ended early" >&2; exit 1; }
    sleep 0.1
  done
  [ -e "$ready" ] || { echo "the drop was not handled within a minute" >&2; exit 1; }
  sleep 0.5 # let the last lines paint
  window="$(xwininfo -root -tree | awk '/"Tarvelo"/ { print $1; exit }')"
  [ -n "$window" ] || { echo "no window named Tarvelo on the display" >&2; exit 1; }
  import -window "$window" "$out"
  exit 0
fi

"$here/scripts/setup-deps.sh"
if [ -n "${TARVELO_BUILD_DIR:-}" ]; then
  build="$TARVELO_BUILD_DIR"
else
  cmake --preset release -S "$here" >/dev/null
  build="$here/build/release"
fi
cmake --build "$build" --target tarvelo-window-demo >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-screenshot.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings"
cp "$here/samples/set.ini" "$work/settings/set.ini"
cp -a "$here/samples/." "$work/samples/"
rm -f "$work/samples/set.ini" "$work/samples/make_samples.py"

mkdir -p "$(dirname "$out")"
# A sanitizer build reports leaks of the platform's libraries at exit; they are not ours to fix.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$here/scripts/screenshot.sh" --inside-display "$build/app/tarvelo-window-demo" "$work/settings" \
  "$work/samples" "$out"
echo "Saved $out" >&2
