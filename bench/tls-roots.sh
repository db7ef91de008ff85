#!/usr/bin/env bash
# Instruction counts (callgrind) of one `-r -n 1` HTTPS run of the native tool, by where the
# trusted roots come from: one root alone (SSL_CERT_FILE), the machine's whole bundle with the
# root appended (SSL_CERT_FILE), and a hashed folder of the root (SSL_CERT_DIR). The server
# (Python, 127.0.0.1, TLS 1.3) sends a P-256 leaf and its intermediate and a 30 KB Atom feed
# with Content-Encoding gzip. With BASELINE_REV, the tool built from that revision is counted
# on the same runs.
# Usage: bench/tls-roots.sh [BASELINE_REV]   (builds in build-e2e and build-e2e-base)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/lib.sh

scripts/install-deps.sh --bench
cmake -S . -B build-e2e -DCMAKE_BUILD_TYPE=Release -DREPOWATCH_TESTS=OFF -DREPOWATCH_BENCH=ON >/dev/null
cmake --build build-e2e --target repowatch make_feed -j4 >/dev/null
programs=(tool)
declare -A bins=([tool]=build-e2e/repowatch)
if [[ -n "${1:-}" ]]; then
  build_baseline "$1"
  programs+=(baseline)
  bins[baseline]=build-e2e-base/build/repowatch
fi
bundle=/etc/ssl/certs/ca-certificates.crt
[[ -f "$bundle" ]] || { echo "tls-roots.sh: $bundle is missing (ca-certificates)" >&2; exit 1; }

make_work

# The chain: root, intermediate, leaf for 127.0.0.1.
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' >"$work/ca.ext"
printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$work/leaf.ext"
openssl req -x509 "${ec[@]}" -keyout "$work/root.key" -out "$work/root.pem" -days 2 \
  -subj "/CN=bench root" -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl req "${ec[@]}" -keyout "$work/int.key" -out "$work/int.csr" -subj "/CN=bench intermediate" 2>/dev/null
openssl x509 -req -in "$work/int.csr" -CA "$work/root.pem" -CAkey "$work/root.key" \
  -CAcreateserial -out "$work/int.pem" -days 2 -extfile "$work/ca.ext" 2>/dev/null
openssl req "${ec[@]}" -keyout "$work/leaf.key" -out "$work/leaf.csr" -subj "/CN=127.0.0.1" 2>/dev/null
openssl x509 -req -in "$work/leaf.csr" -CA "$work/int.pem" -CAkey "$work/int.key" \
  -CAcreateserial -out "$work/leaf.pem" -days 2 -extfile "$work/leaf.ext" 2>/dev/null
cat "$work/leaf.pem" "$work/int.pem" >"$work/chain.pem"
cat "$bundle" "$work/root.pem" >"$work/bundle.pem"
mkdir "$work/certs"
cp "$work/root.pem" "$work/certs/$(openssl x509 -hash -noout -in "$work/root.pem").0"
roots=$(grep -c 'BEGIN CERTIFICATE' "$work/bundle.pem")

mkdir -p "$work/docs/o/r"
build-e2e/bench/make_feed atom 30000 | gzip -9 >"$work/docs/o/r/releases.atom"
port=$(free_port)
python3 - "$port" "$work" >/dev/null 2>&1 <<'EOF' &
import http.server, ssl, sys
port, work = int(sys.argv[1]), sys.argv[2]
body = open(work + "/docs/o/r/releases.atom", "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/atom+xml")
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.minimum_version = ssl.TLSVersion.TLSv1_3
context.load_cert_chain(work + "/chain.pem", work + "/leaf.key")
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 600
server.serve_forever()
EOF
server_pid=$!
link="https://127.0.0.1:$port/o/r/releases.atom"
wait_for_link "$link" --cacert "$work/root.pem"

# Total instructions of one run under callgrind with the environment setting $1; the run must
# have read the feed.
instructions() {
  local setting=$1
  shift
  env -u SSL_CERT_FILE -u SSL_CERT_DIR "$setting" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >"$work/out.txt" 2>"$work/valgrind.log"
  grep -q '发布版本' "$work/out.txt" || { echo "tls-roots.sh: run failed: $(head -1 "$work/out.txt")" >&2; exit 1; }
  grep -E '^(summary|totals):' "$work/callgrind.out" | head -n 1 | awk '{print $2}'
}

printf '%-34s' roots
for program in "${programs[@]}"; do printf ' %16s' "$program"; done
printf '\n'
for setting in "SSL_CERT_FILE=$work/root.pem" "SSL_CERT_FILE=$work/bundle.pem" "SSL_CERT_DIR=$work/certs"; do
  case $setting in
    *root.pem) label="one root (file)" ;;
    *bundle.pem) label="machine bundle + root ($roots, file)" ;;
    *) label="one root (hashed folder)" ;;
  esac
  printf '%-34s' "$label"
  for program in "${programs[@]}"; do
    printf ' %16s' "$(cd "$work" && instructions "$setting" "$root/${bins[$program]}" -u "$link" -r -n 1 -o "$work")"
  done
  printf '\n'
done
