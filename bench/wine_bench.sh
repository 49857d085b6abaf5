#!/usr/bin/env bash
# The Windows command under Wine beside the Linux command, on the same bill (the job benchmark's
# document), fresh copies each run, interleaved; Wine's start is in every Windows run (its server
# is kept running, as a logged-in Windows session has its own). Goal: the Windows command within
# 2.5 times the Linux one. Called by `scripts/windows.sh bench [--mb N] [--runs N]`, which builds
# both commands and sets up Wine; LINUX_CLI, WINDOWS_CLI and FORMAT_BENCH name the programs.
set -euo pipefail
mb=40 runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --mb) mb="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: wine_bench.sh [--mb N] [--runs N]" >&2; exit 2 ;;
  esac
done
kept="$("$FORMAT_BENCH" --cli "$LINUX_CLI" --mb "$mb" --runs 1 --keep | sed -n 's/^kept: //p')"
[ -d "$kept" ] || { echo "wine_bench: no document was made" >&2; exit 1; }
trap 'rm -rf "$kept"' EXIT
windows_path() { local p="${1//\//\\}"; echo "Z:$p"; }

now() { date +%s.%N; }
run_one() { # prints the seconds of one run of "$@" on a fresh copy of the bill
  cp "$kept/original.htm" "$kept/bill/gian.htm"
  local start end
  start="$(now)"
  "$@" >/dev/null 2>&1 || true
  end="$(now)"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

wineserver -p >/dev/null 2>&1 </dev/null
wine64 cmd /c exit >/dev/null 2>&1 </dev/null || true # the prefix is up before the first run
linux=() windows=()
printf '%-5s %10s %12s\n' run "linux s" "windows s"
for ((i = 1; i <= runs; i++)); do
  l="$(run_one "$LINUX_CLI" --json --ini "$kept/set.ini" "$kept/bill")"
  w="$(run_one wine64 "$WINDOWS_CLI" --json --ini "$(windows_path "$kept/set.ini")" "$(windows_path "$kept/bill")")"
  linux+=("$l") windows+=("$w")
  printf '%-5d %10.3f %12.3f\n' "$i" "$l" "$w"
done
ml="$(printf '%s\n' "${linux[@]}" | median)"
mw="$(printf '%s\n' "${windows[@]}" | median)"
ratio="$(awk -v w="$mw" -v l="$ml" 'BEGIN { printf "%.2f", w / l }')"
verdict="$(awk -v r="$ratio" 'BEGIN { print (r <= 2.5) ? 1 : 0 }')"
printf 'median: linux %.3f s, windows under Wine %.3f s, windows/linux %.2f (goal <= 2.50) %s\n' \
  "$ml" "$mw" "$ratio" "$([ "$verdict" = 1 ] && echo met || echo 'NOT met')"
