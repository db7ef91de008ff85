"""Loopback test servers and helpers shared by the black-box tests of repowatch.

Standard library only; every socket listens on 127.0.0.1 and nothing else is contacted.
Every server stops by itself: its threads are daemon threads, its sockets have timeouts, it
serves at most `max_requests` requests and lives at most `lifetime` seconds. Leaving the
`with` block stops it at once.

Serving documents
    with HttpServer() as server:
        link = server.serve("/o/r/releases.atom", ATOM_TEXT)           # 200, Content-Length
        status, out, err = run_tool(["-u", link, "-r", "-o", some_dir])
        self.assertEqual(server.requests[0].target, "/o/r/releases.atom")

    HttpsServer() is the same over TLS. Its certificate (for 127.0.0.1 and localhost) is
    signed by a throw-away CA made with the openssl command on first use; the tool trusts
    it only when run with env=server.trust_env() (SSL_CERT_FILE = the CA file).

Canned responses: server.route(path, response)
    `path` is matched against the request target exactly, then against the target without
    its query. Unknown paths get "404 Not Found". A response is one of:
      bytes               sent exactly as given (status line, headers, body), then the
                          connection is closed;
      Stall(data, secs)   `data` is sent, then nothing until `secs` pass or the server stops;
                          its `sent_at` holds the time.monotonic() at which `data` was out;
      Trickle(data, every, filler, rest)
                          `data` is sent, then one byte of `filler` after another, one every
                          `every` seconds, then `rest` (the server may stop it first);
      Reset(data)         `data` is sent, then (after a short delay) the connection is
                          reset (TCP RST);
      a callable          called with the Request, returns one of the above.
    http_response() builds the bytes of a response: any status, reason and headers, a body,
    a Content-Length of your choice (larger than the body for a truncated one) or none;
    status_line= sends a raw status line. gzip_bytes() compresses (several members possible
    by concatenation); redirect() builds a redirect; server.redirect_chain() a chain of them.

Recorded requests: server.requests
    A list of Request, in arrival order: `head` holds the request head byte for byte
    (request line, headers and the empty line), plus `method`, `target`, `headers` (list of
    (name, value)), header(name), `tls` and `alpn` (the protocol the client offered and the
    server picked; None when the client offered no ALPN). server.tls_failures lists the texts
    of TLS handshakes that failed (for example when the client refused the certificate).

Running the tool: run_tool(args, env=None, cwd=None, timeout=60)
    Runs the binary named by REPOWATCH_BIN and returns (exit status, stdout bytes, stderr
    bytes). The tool sees this process's environment without the proxy variables,
    SSL_CERT_FILE, SSL_CERT_DIR, REPOWATCH_STALL_TIMEOUT and REPOWATCH_TRANSFER_TIMEOUT, plus
    whatever `env` sets.
    requires_tool is a unittest decorator skipping a test class when REPOWATCH_BIN is unset;
    EMULATED tells whether the tool runs under the cross build's user-mode emulation.
    unused_port() gives a loopback port with nothing listening on it.
"""

import atexit
import gzip
import os
import shutil
import socket
import ssl
import struct
import subprocess
import tempfile
import threading
import time
import unittest

BIN = os.environ.get("REPOWATCH_BIN", "")

requires_tool = unittest.skipUnless(BIN, "REPOWATCH_BIN is not set")

# Whether the tool runs through one of the cross build's launchers, under user-mode
# emulation, which does not pass on every socket option of the host's kernel.
EMULATED = os.path.basename(BIN) in ("repowatch-emulated", "repowatch-bundled")

PROXY_VARIABLES = (
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
    "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY",
)
CLEARED_VARIABLES = PROXY_VARIABLES + ("SSL_CERT_FILE", "SSL_CERT_DIR", "REPOWATCH_STALL_TIMEOUT",
                                       "REPOWATCH_TRANSFER_TIMEOUT")

REASONS = {
    200: "OK", 201: "Created", 203: "Non-Authoritative Information", 204: "No Content",
    301: "Moved Permanently", 302: "Found", 303: "See Other", 304: "Not Modified",
    307: "Temporary Redirect", 308: "Permanent Redirect", 400: "Bad Request",
    403: "Forbidden", 404: "Not Found", 500: "Internal Server Error",
}

MAX_HEAD_BYTES = 64 * 1024
SEND_PIECE = 1 << 20  # bytes of a response body handed to one sendall


def run_tool(args, env=None, cwd=None, timeout=60):
    """Runs the tool with `args`; returns (exit status, stdout bytes, stderr bytes)."""
    if not BIN:
        raise RuntimeError("REPOWATCH_BIN is not set")
    environment = {k: v for k, v in os.environ.items() if k not in CLEARED_VARIABLES}
    environment.update(env or {})
    done = subprocess.run([BIN, *args], capture_output=True, cwd=cwd, env=environment,
                          timeout=timeout, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


def unused_port():
    """A loopback TCP port that nothing listens on (connecting to it is refused)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _as_bytes(value):
    return value if isinstance(value, bytes) else str(value).encode("utf-8")


def http_response(status=200, reason=None, headers=(), body=b"", content_length="auto",
                  status_line=None):
    """The raw bytes of an HTTP/1.1 response.

    headers: (name, value) pairs, written in order. content_length: "auto" adds
    Content-Length with the body's size, None adds none, a number adds that value.
    status_line: sent instead of "HTTP/1.1 <status> <reason>" (without its CR LF).
    """
    body = _as_bytes(body)
    if status_line is None:
        reason = REASONS.get(status, "Status") if reason is None else reason
        status_line = "HTTP/1.1 %d %s" % (status, reason) if reason else "HTTP/1.1 %d" % status
    lines = [_as_bytes(status_line)]
    for name, value in headers:
        lines.append(_as_bytes(name) + b": " + _as_bytes(value))
    if content_length == "auto":
        lines.append(b"Content-Length: %d" % len(body))
    elif content_length is not None:
        lines.append(b"Content-Length: " + _as_bytes(content_length))
    return b"\r\n".join(lines) + b"\r\n\r\n" + body


def gzip_bytes(data):
    """One gzip member holding `data` (text is encoded as UTF-8)."""
    return gzip.compress(_as_bytes(data))


def redirect(location, status=302, body=b""):
    """A redirect response to `location` (sent as given, bytes or text)."""
    return http_response(status, headers=[("Location", location)], body=body)


class Stall:
    """Sends `data`, then nothing for `seconds` (or until the server stops), then closes."""

    def __init__(self, data=b"", seconds=30):
        self.data = _as_bytes(data)
        self.seconds = seconds
        self.sent_at = None


class Trickle:
    """Sends `data`, then the bytes of `filler` one at a time, `every` seconds apart, then
    `rest` at once."""

    def __init__(self, data=b"", every=0.25, filler=b"x" * 1000, rest=b""):
        self.data = _as_bytes(data)
        self.every = every
        self.filler = _as_bytes(filler)
        self.rest = _as_bytes(rest)


class Reset:
    """Sends `data`, waits `delay` seconds (so that the client reads it: a reset makes the
    client's system drop data not yet read), then resets the connection."""

    def __init__(self, data=b"", delay=0.3):
        self.data = _as_bytes(data)
        self.delay = delay


class Request:
    """One request as the server received it."""

    def __init__(self, head, tls, alpn):
        self.head = head
        self.tls = tls
        self.alpn = alpn
        lines = head.decode("latin-1").split("\r\n")
        parts = lines[0].split(" ")
        self.method = parts[0]
        self.target = parts[1] if len(parts) > 1 else ""
        self.version = parts[2] if len(parts) > 2 else ""
        self.headers = []
        for line in lines[1:]:
            if line:
                name, _, value = line.partition(":")
                self.headers.append((name, value.strip()))

    def header(self, name):
        """The first value of the header `name` (any letter case), or None."""
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def __repr__(self):
        return "Request(%r)" % self.head


class HttpServer:
    """A plain HTTP server on 127.0.0.1 (or another loopback `address`, such as "::1")
    serving canned responses; see the module text."""

    scheme = "http"

    def __init__(self, max_requests=50, lifetime=120, address="127.0.0.1"):
        self.max_requests = max_requests
        self.requests = []
        self.tls_failures = []
        self.connections = 0
        self._routes = {}
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self._deadline = time.monotonic() + lifetime
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        self._listener = socket.socket(family, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((address, 0))
        self._listener.listen(16)
        self._listener.settimeout(0.2)
        self.port = self._listener.getsockname()[1]
        threading.Thread(target=self._accept_loop, daemon=True).start()

    # Configuration.

    def url(self, path="/", host="127.0.0.1"):
        """The link of `path` on this server."""
        return "%s://%s:%d%s" % (self.scheme, host, self.port, path)

    def route(self, path, response):
        """Serves `response` (bytes, Stall, Trickle, Reset or a callable) for `path`."""
        with self._lock:
            self._routes[path] = response

    def serve(self, path, body, content_type="application/atom+xml; charset=utf-8", status=200,
              headers=()):
        """Serves `body` with a success status at `path`; returns the link of `path`."""
        self.route(path, http_response(status, headers=[("Content-Type", content_type),
                                                        *headers], body=body))
        return self.url(path)

    def redirect_chain(self, count, final, status=302, path_format="/hop%d/releases.atom"):
        """Routes path_format % 1 .. path_format % count, each redirecting to the next one by
        its absolute link, the last one to `final` (sent as given). Returns the first link."""
        for i in range(1, count + 1):
            target = self.url(path_format % (i + 1)) if i < count else final
            self.route(path_format % i, redirect(target, status))
        return self.url(path_format % 1)

    def trust_env(self):
        """Environment for run_tool under which the tool trusts this server (nothing for HTTP)."""
        return {}

    def wait_for_requests(self, count, timeout=10):
        """Waits until `count` requests arrived; returns the list of requests."""
        deadline = time.monotonic() + timeout
        while len(self.requests) < count and time.monotonic() < deadline:
            time.sleep(0.02)
        return list(self.requests)

    def stop(self):
        self._stopped.set()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    # Serving.

    def _wrap(self, conn):
        return conn, None

    def _accept_loop(self):
        try:
            while not self._stopped.is_set() and time.monotonic() < self._deadline:
                with self._lock:
                    if len(self.requests) >= self.max_requests:
                        break
                try:
                    conn, _ = self._listener.accept()
                except socket.timeout:
                    continue
                except OSError:
                    break
                self.connections += 1
                threading.Thread(target=self._serve_connection, args=(conn,), daemon=True).start()
        finally:
            self._stopped.set()
            self._listener.close()

    def _serve_connection(self, conn):
        conn.settimeout(10)
        try:
            wrapped = self._wrap(conn)
            if wrapped is None:
                return
            conn, alpn = wrapped
            head = self._read_head(conn)
            if head is None:
                return
            request = Request(head, self.scheme == "https", alpn)
            with self._lock:
                if len(self.requests) >= self.max_requests:
                    return
                self.requests.append(request)
                response = self._routes.get(request.target)
                if response is None:
                    response = self._routes.get(request.target.split("?", 1)[0])
            if response is None:
                response = http_response(404)
            if callable(response):
                response = response(request)
            self._send(conn, response)
        except (OSError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    @staticmethod
    def _read_head(conn):
        data = b""
        while b"\r\n\r\n" not in data:
            if len(data) > MAX_HEAD_BYTES:
                return None
            chunk = conn.recv(4096)
            if not chunk:
                return None
            data += chunk
        return data[:data.index(b"\r\n\r\n") + 4]

    def _send(self, conn, response):
        if isinstance(response, Stall):
            conn.sendall(response.data)
            response.sent_at = time.monotonic()
            self._stopped.wait(response.seconds)
        elif isinstance(response, Trickle):
            conn.sendall(response.data)
            for i in range(len(response.filler)):
                if self._stopped.wait(response.every):
                    return
                conn.sendall(response.filler[i:i + 1])
            conn.sendall(response.rest)
        elif isinstance(response, Reset):
            conn.sendall(response.data)
            if response.data:
                self._stopped.wait(response.delay)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        else:
            # A piece at a time: the socket's timeout bounds each sendall as a whole, and a
            # slow client (an emulated one on a busy machine) may take longer than that to
            # read tens of megabytes while it still reads steadily.
            data = memoryview(_as_bytes(response))
            for start in range(0, len(data), SEND_PIECE):
                conn.sendall(data[start:start + SEND_PIECE])
            if isinstance(conn, ssl.SSLSocket):
                # close_notify goes out at once; waiting for the client's is bounded.
                conn.settimeout(2)
                try:
                    conn.unwrap()
                except (OSError, ValueError):
                    pass


class HttpsServer(HttpServer):
    """HttpServer over TLS with a certificate for 127.0.0.1 and localhost; the server also
    offers ALPN (h2, http/1.1) so that a test can see whether the client asked for it.
    `files` ({"ca", "cert", "key"}, as test_certificates() gives) serves another chain:
    "cert" holds the server's certificate and any intermediates, "ca" the root."""

    scheme = "https"

    def __init__(self, max_requests=50, lifetime=120, files=None, address="127.0.0.1"):
        files = files or test_certificates()
        self.ca_file = files["ca"]
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(files["cert"], files["key"])
        self._context.set_alpn_protocols(["h2", "http/1.1"])
        super().__init__(max_requests, lifetime, address)

    def trust_env(self):
        return {"SSL_CERT_FILE": self.ca_file}

    def _wrap(self, conn):
        try:
            tls = self._context.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError) as failure:
            with self._lock:
                self.tls_failures.append(str(failure))
            conn.close()
            return None
        return tls, tls.selected_alpn_protocol()


_certificates = {}
_certificates_lock = threading.Lock()


def test_certificates():
    """Makes (once per process) a throw-away CA and a server certificate for 127.0.0.1 and
    localhost signed by it. Returns the paths {"ca", "cert", "key"} in a temporary folder
    that is removed when the process ends."""
    with _certificates_lock:
        if _certificates:
            return dict(_certificates)
        folder = tempfile.mkdtemp(prefix="repowatch-tls-")
        atexit.register(shutil.rmtree, folder, True)
        path = lambda name: os.path.join(folder, name)
        with open(path("server.ext"), "w") as ext:
            ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                      "basicConstraints=CA:FALSE\n"
                      "keyUsage=critical,digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage=serverAuth\n")
        key_options = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        commands = [
            ["openssl", "req", "-x509", *key_options, "-keyout", path("ca.key"),
             "-out", path("ca.pem"), "-days", "2", "-subj", "/CN=repowatch test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
            ["openssl", "req", *key_options, "-keyout", path("server.key"),
             "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"],
            ["openssl", "x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"),
             "-CAkey", path("ca.key"), "-CAcreateserial", "-out", path("server.pem"),
             "-days", "2", "-extfile", path("server.ext")],
        ]
        for command in commands:
            subprocess.run(command, check=True, capture_output=True, timeout=60)
        _certificates.update(ca=path("ca.pem"), cert=path("server.pem"), key=path("server.key"))
        return dict(_certificates)
