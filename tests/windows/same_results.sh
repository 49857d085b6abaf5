#!/usr/bin/env bash
# The headless command for Windows, under Wine, against the Linux build of the same command: each
# runs on its own copy of the samples, and the two must print the same log lines (the copy's
# folder aside, and "\" read as "/") with the same exit status, and leave the same bytes.
#
#   same_results.sh WINDOWS_CLI LINUX_CLI SAMPLES_FOLDER
#
# Wine comes from the environment the test runs in (WINEPREFIX, LC_ALL=ja_JP.UTF-8, ...).
set -euo pipefail
windows_cli="$1" linux_cli="$2" samples="$3"
wine="${TARVELO_WINE:-/usr/lib/wine/wine64}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-same.XXXXXX")"
trap 'rm -rf "$work"' EXIT
for side in linux windows; do
  mkdir -p "$work/$side"
  cp -a "$samples/." "$work/$side/"
  rm -f "$work/$side/set.ini" "$work/$side/make_samples.py"
done
cp "$samples/set.ini" "$work/set.ini"

set +e
(cd "$work/linux" && "$linux_cli" --ini "$work/set.ini" "$work/linux") >"$work/linux.log" 2>"$work/linux.err"
linux_status=$?
# The Windows command gets Windows paths, as Explorer or a command prompt would give them.
windows_root="Z:${work//\//\\}\\windows"
(cd "$work/windows" && "$wine" "$windows_cli" --ini "Z:${work//\//\\}\\set.ini" "$windows_root") \
  >"$work/windows.log" 2>"$work/windows.err"
windows_status=$?
set -e

# The copy's folder becomes <samples>; on the Windows side "\" becomes "/".
python3 - "$work" "$windows_root" <<'PY'
import sys
work, windows_root = sys.argv[1], sys.argv[2]
linux = open(f"{work}/linux.log", encoding="utf-8").read().replace(f"{work}/linux", "<samples>")
windows = open(f"{work}/windows.log", encoding="utf-8").read()
windows = windows.replace(windows_root, "<samples>").replace("\\", "/")
open(f"{work}/linux.norm", "w", encoding="utf-8").write(linux)
open(f"{work}/windows.norm", "w", encoding="utf-8").write(windows)
PY

failed=0
if [ "$(wc -l <"$work/linux.norm")" -lt 10 ]; then
  echo "the Linux command printed too little:"; cat "$work/linux.log" "$work/linux.err"; failed=1
fi
if ! diff -u "$work/linux.norm" "$work/windows.norm"; then
  echo "the log lines differ (above: - Linux, + Windows)"; cat "$work/windows.err"; failed=1
fi
if [ "$linux_status" != "$windows_status" ]; then
  echo "exit status: Linux $linux_status, Windows $windows_status"; failed=1
fi
if ! diff -r "$work/linux" "$work/windows"; then
  echo "the files left behind differ"; failed=1
fi
if [ $failed -eq 0 ]; then
  echo "same $(wc -l <"$work/linux.norm") log lines, exit status $linux_status and bytes on both systems"
fi
exit $failed
