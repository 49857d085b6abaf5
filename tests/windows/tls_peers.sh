#!/usr/bin/env bash
# https peers for the Windows test programs, which run under Wine and cannot start or stop a Linux
# program themselves: `openssl s_server -www` on 127.0.0.1, with certificates signed now by a CA of
# the test's own (and one by a second CA that nobody trusts).
#
#   tls_peers.sh start FOLDER   # certificates, peers, and FOLDER/ports ("name port" lines)
#   tls_peers.sh stop FOLDER    # ends the peers
#
# The peers: trusted (localhost, by the test CA), other-name (other.test, by the test CA),
# untrusted (localhost, by the second CA), tls11 (the trusted certificate, TLS 1.1 only).
# FOLDER/ca.crt is the test CA; FOLDER/otherca.crt the second one.
set -euo pipefail
action="$1" dir="$2"

stop() {
  if [ -f "$dir/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$dir/pids"
    rm -f "$dir/pids"
  fi
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
cat >test.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[localhost_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
[other_ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:other.test
CNF
newkey=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
for ca in ca otherca; do
  openssl req -config test.cnf -x509 -days 2 -subj "/CN=Tarvelo test CA $ca" -extensions ca_ext \
    -out "$ca.crt" "${newkey[@]}" -keyout "$ca.key" 2>/dev/null
done
certificate() { # name ca common-name extensions
  openssl req -config test.cnf -new -subj "/CN=$3" -out "$1.csr" "${newkey[@]}" -keyout "$1.key" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -days 2 \
    -extfile test.cnf -extensions "$4" -out "$1.crt" 2>/dev/null
}
certificate localhost ca localhost localhost_ext
certificate other ca other.test other_ext
certificate untrusted otherca localhost localhost_ext

: >ports
peer() { # name certificate [extra s_server arguments]
  local name="$1" cert="$2"
  shift 2
  # Detached from the caller's output, so that ctest does not wait for the peer to end. The log
  # exists before the peer starts: the loop below may read it before the peer has opened it.
  : >"$name.log"
  setsid openssl s_server -accept 127.0.0.1:0 -cert "$cert.crt" -key "$cert.key" -www "$@" \
    </dev/null >>"$name.log" 2>&1 &
  echo $! >>pids
  for _ in $(seq 1 200); do
    local port
    port="$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$name.log")"
    if [ -n "$port" ]; then
      echo "$name $port" >>ports
      return 0
    fi
    sleep 0.1
  done
  echo "openssl s_server for $name did not start:" >&2
  cat "$name.log" >&2
  exit 1
}
peer trusted localhost
peer other-name other
peer untrusted untrusted
peer tls11 localhost -tls1_1 -cipher "DEFAULT:@SECLEVEL=0"
cat ports
