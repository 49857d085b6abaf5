#!/usr/bin/env bash
# Kills the headless command at random moments while it rewrites a document, then counts what
# the killed runs left beside it and checks that the document is always whole; a last run that
# is not killed must then remove the complete copies of the killed ones. Not a ctest test: it
# measures (the figures vary with the machine and its load).
#
#   tests/files/kill_leftovers.sh CLI [KILLS] [LINES] [FROM TO]
#
# CLI is a tarvelo-cli binary (build/release/tarvelo-cli), KILLS the number of runs killed (300),
# LINES the number of lines of the document (2000); each kill falls at a random moment between
# FROM and TO per cent of an average run (0 and 120: anywhere; 85 and 105 aims at the end of a
# run, where the new copy takes the document's place).
set -euo pipefail

cli="$(realpath "$1")"
kills="${2:-300}"
lines="${3:-2000}"
from="${4:-0}"
to="${5:-120}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-kill.XXXXXX")"
trap 'rm -rf "$work"' EXIT
doc="$work/bills/gian.htm"
mkdir -p "$work/bills"

# A document of ordinary lines with a few rule lines; one run makes it what every later run
# leaves unchanged, so each state it can be found in is that one.
python3 - "$doc" "$lines" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    for i in range(n):
        if i % 50 == 0:
            f.write(b"<hr>\r\n")
        else:
            f.write(b"<p>line %d of the bill, an ordinary paragraph of text</p>\r\n" % i)
PY
"$cli" --quiet "$doc" >/dev/null 2>&1
cp "$doc" "$work/whole"
"$cli" --quiet "$doc" >/dev/null 2>&1
cmp -s "$doc" "$work/whole" || { echo "the document is not a fixed point of a run" >&2; exit 2; }

# How long a run takes, so that the kills fall anywhere inside one.
start=$(date +%s%N)
for _ in 1 2 3 4 5; do "$cli" --quiet "$doc" >/dev/null 2>&1; done
run_ns=$(( ($(date +%s%N) - start) / 5 ))
echo "one run: $(( run_ns / 1000 )) µs, document $(stat -c %s "$doc") bytes"

broken=0
for ((i = 0; i < kills; ++i)); do
  "$cli" --quiet "$doc" >/dev/null 2>&1 &
  pid=$!
  # A random moment of the span (the kill may come after the end, as in real life).
  span_us=$(( run_ns * (to - from) / 100000 ))
  delay_us=$(( run_ns * from / 100000 + (RANDOM * 32768 + RANDOM) % span_us ))
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  cmp -s "$doc" "$work/whole" || broken=$((broken + 1))
done

count() { find "$work/bills" -maxdepth 1 -name "$1" | wc -l; }
echo "after $kills kills: document not whole $broken times;" \
  "leftovers: complete copies $(count '.tarvelo-*.tmp'), in progress $(count '.tarvelo-*.part')," \
  "all of ours $(count '.tarvelo-*')"
"$cli" "$doc" 2>/dev/null | grep -c "一時ファイル" | sed 's/^/cleaning run: lines about removed copies /' || true
cmp -s "$doc" "$work/whole" && echo "document whole after the cleaning run" || echo "DOCUMENT NOT WHOLE"
echo "after the cleaning run: complete copies $(count '.tarvelo-*.tmp'), in progress $(count '.tarvelo-*.part')," \
  "all of ours $(count '.tarvelo-*')"

# The same for a copy planted as a run that has ended would have left it (this machine's tag,
# the id of no process), so that the removal is seen even when no kill fell in the instant.
planted="$(python3 - <<'PY'
import socket
h = 2166136261
for b in socket.gethostname().lower().encode():
    h = ((h ^ b) * 16777619) & 0xFFFFFFFF
print(".tarvelo-%08x-2147483646-0123456789abcdef.tmp" % h)
PY
)"
cp "$work/whole" "$work/bills/$planted"
"$cli" "$doc" 2>/dev/null | grep "一時ファイル" || true
[ -e "$work/bills/$planted" ] && echo "PLANTED COPY NOT REMOVED" || echo "planted copy removed"
