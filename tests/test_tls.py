"""Black-box tests of TLS: both protocol versions the tool must speak, and certificates
checked against the name in the link, against loopback servers."""

import atexit
import os
import shutil
import ssl
import subprocess
import tempfile
import unittest

import harness
from harness import HttpsServer, run_tool

HEADING = "=== 发布版本信息 ==="
FEED_PATH = "/o/r/releases.atom"
ATOM = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <id>tag:example.com,2024:releases</id>
  <title>Releases</title>
  <entry>
    <id>tag:example.com,2024:v1.2.3</id>
    <title>v1.2.3</title>
    <updated>2024-01-15T10:30:00Z</updated>
    <link rel="alternate" type="text/html" href="https://example.com/o/r/releases/tag/v1.2.3"/>
  </entry>
</feed>
"""


def certificate_for(folder, name, subject_alt_name):
    """A CA of its own in `folder` and a P-256 server certificate signed by it, with CN
    `name` and the given subjectAltName text. Returns the paths (ca, cert, key)."""
    path = lambda file: os.path.join(folder, file)
    with open(path("server.ext"), "w") as ext:
        ext.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n" % subject_alt_name)
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for command in (
            ["openssl", "req", "-x509", *key, "-keyout", path("ca.key"), "-out", path("ca.pem"),
             "-days", "2", "-subj", "/CN=repowatch name test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
            ["openssl", "req", *key, "-keyout", path("server.key"), "-out", path("server.csr"),
             "-subj", "/CN=" + name],
            ["openssl", "x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"),
             "-CAkey", path("ca.key"), "-CAcreateserial", "-out", path("server.pem"),
             "-days", "2", "-extfile", path("server.ext")]):
        subprocess.run(command, check=True, capture_output=True, timeout=60)
    return path("ca.pem"), path("server.pem"), path("server.key")


def fetch(link, env):
    folder = tempfile.mkdtemp(prefix="repowatch-tls-")
    status, out, err = run_tool(["-u", link, "-r", "-o", folder], env=env)
    assert status == 0 and err == b"", (status, out, err)
    return out.decode("utf-8")


@harness.requires_tool
class TlsTest(unittest.TestCase):

    def test_each_protocol_version_alone(self):
        # The server speaks one version only; the link names the address and then the name,
        # so both kinds of certificate subject are matched under each version.
        for version in (ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_3):
            for host in ("127.0.0.1", "localhost"):
                with self.subTest(version=version.name, host=host), HttpsServer() as server:
                    server._context.minimum_version = version
                    server._context.maximum_version = version
                    server.serve(FEED_PATH, ATOM)
                    out = fetch(server.url(FEED_PATH, host=host), server.trust_env())
                    self.assertTrue(out.startswith(HEADING + "\n"), out)
                    self.assertEqual(len(server.requests), 1)

    def test_name_not_in_the_certificate_fails(self):
        # Names below localhost reach the loopback address, which the certificate holds,
        # but the name itself is not among its subjects.
        with HttpsServer() as server:
            server.serve(FEED_PATH, ATOM)
            link = server.url(FEED_PATH, host="other.localhost")
            out = fetch(link, server.trust_env())
            error = out.splitlines()[0]
            self.assertTrue(error.startswith('Get "%s": ' % link), error)
            self.assertIn("other.localhost", error)
            self.assertEqual(server.requests, [])

    def test_an_address_matches_only_an_address_name(self):
        # An address link needs an iPAddress name: a DNS-type name spelling the address,
        # even beside a common name of the same text, is refused on every build.
        cases = [
            ("IP:127.0.0.1", True),
            ("DNS:127.0.0.1", False),
            ("DNS:localhost,DNS:127.0.0.1", False),
        ]
        for subject_alt_name, accepted in cases:
            folder = tempfile.mkdtemp(prefix="repowatch-tls-names-")
            atexit.register(shutil.rmtree, folder, True)
            ca, cert, key = certificate_for(folder, "127.0.0.1", subject_alt_name)
            with self.subTest(subject_alt_name=subject_alt_name), HttpsServer() as server:
                server._context.load_cert_chain(cert, key)
                server.serve(FEED_PATH, ATOM)
                link = server.url(FEED_PATH, host="127.0.0.1")
                out = fetch(link, {"SSL_CERT_FILE": ca})
                if accepted:
                    self.assertTrue(out.startswith(HEADING + "\n"), out)
                else:
                    error = out.splitlines()[0]
                    self.assertTrue(error.startswith('Get "%s": ' % link), error)
                    self.assertIn("127.0.0.1", error[len('Get "%s": ' % link):])
                    self.assertEqual(server.requests, [])


if __name__ == "__main__":
    unittest.main()
