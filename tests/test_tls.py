"""Black-box tests of TLS: both protocol versions, ECDSA and RSA chains with an intermediate,
certificates checked against the name or address in the link, and the trusted roots taken
from a bundle file, a hashed folder or both, against loopback servers.

Every chain is made at test time with the openssl command (once per run, in a temporary
folder removed at exit): a root, an intermediate it signs, and a leaf the intermediate signs.
The server sends the leaf and the intermediate; the tool is given the root."""

import atexit
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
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

# The key of each kind of chain, as options of "openssl req".
KEYS = {
    "p256": ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"],
    "p384": ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:secp384r1"],
    "rsa2048": ["-newkey", "rsa:2048"],
}

# The leaves: subject common name, subjectAltName (None: no extension) and days of validity
# (negative: expired yesterday).
LEAVES = {
    "good": ("127.0.0.1", "IP:127.0.0.1,DNS:localhost", 2),
    "other address": ("127.0.0.1", "IP:127.0.0.2,DNS:localhost", 2),
    "address only in the common name": ("127.0.0.1", None, 2),
    "address spelt as a DNS name": ("127.0.0.1", "DNS:127.0.0.1,DNS:localhost", 2),
    "expired": ("127.0.0.1", "IP:127.0.0.1,DNS:localhost", -1),
}

CA_EXTENSIONS = "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
LEAF_EXTENSIONS = ("basicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n")

# The machine's own bundle, when it has one: a large real bundle to find the test root in.
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


class Chains:
    """Makes certificates on first use and keeps them for the run."""

    def __init__(self):
        self._lock = threading.RLock()
        self._folder = None
        self._made = {}

    def _path(self, name):
        if self._folder is None:
            self._folder = tempfile.mkdtemp(prefix="repowatch-chains-")
            atexit.register(shutil.rmtree, self._folder, True)
        return os.path.join(self._folder, name)

    def _openssl(self, *args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=120)

    def _request(self, kind, name, subject):
        key, csr = self._path(name + ".key"), self._path(name + ".csr")
        self._openssl("req", *KEYS[kind], "-nodes", "-keyout", key, "-out", csr,
                      "-subj", subject)
        return key, csr

    def _sign(self, csr, issuer, name, extensions, days):
        ext, pem = self._path(name + ".ext"), self._path(name + ".pem")
        with open(ext, "w") as out:
            out.write(extensions)
        self._openssl("x509", "-req", "-in", csr, "-CA", issuer + ".pem",
                      "-CAkey", issuer + ".key", "-CAcreateserial",
                      "-CAserial", self._path(name + ".srl"), "-out", pem,
                      "-days", str(days), "-extfile", ext)
        return pem

    def root(self, kind, twin=False):
        """The path of a root's PEM file. The twin has the same subject and another key."""
        name = "root-%s%s" % (kind, "-twin" if twin else "")
        with self._lock:
            if name not in self._made:
                base = self._path(name)
                self._openssl("req", "-x509", *KEYS[kind], "-nodes", "-keyout", base + ".key",
                              "-out", base + ".pem", "-days", "2",
                              "-subj", "/O=repowatch tests/CN=test root %s" % kind,
                              "-addext", "basicConstraints=critical,CA:TRUE",
                              "-addext", "keyUsage=critical,keyCertSign,cRLSign")
                self._made[name] = base + ".pem"
            return self._made[name]

    def _intermediate(self, kind):
        name = "intermediate-%s" % kind
        root = self.root(kind)[:-len(".pem")]
        with self._lock:
            if name not in self._made:
                _, csr = self._request(kind, name, "/O=repowatch tests/CN=test intermediate")
                self._made[name] = self._sign(csr, root, name, CA_EXTENSIONS, 2)
            return self._made[name]

    def server(self, kind, leaf="good"):
        """HttpsServer files for a chain: "cert" the leaf and the intermediate, "ca" the
        root."""
        name = "leaf-%s-%s" % (kind, leaf.replace(" ", "-"))
        intermediate = self._intermediate(kind)[:-len(".pem")]
        with self._lock:
            if name not in self._made:
                common_name, alt_names, days = LEAVES[leaf]
                key, csr = self._request(kind, name, "/CN=" + common_name)
                extensions = LEAF_EXTENSIONS
                if alt_names:
                    extensions += "subjectAltName=%s\n" % alt_names
                pem = self._sign(csr, intermediate, name, extensions, days)
                chain = self._path(name + ".chain.pem")
                with open(chain, "w") as out:
                    out.write(read(pem) + read(intermediate + ".pem"))
                self._made[name] = {"ca": self.root(kind), "cert": chain, "key": key}
            return dict(self._made[name])

    def folder(self, *roots):
        """A new hashed folder of `roots`: each a file there, with a link named by its subject
        hash (hash.0, hash.1, ... for equal hashes) as c_rehash makes them."""
        folder = tempfile.mkdtemp(prefix="certs-", dir=self._path("."))
        for index, root in enumerate(roots):
            name = "root%d.pem" % index
            shutil.copy(root, os.path.join(folder, name))
            subject_hash = subprocess.run(
                ["openssl", "x509", "-hash", "-noout", "-in", root],
                check=True, capture_output=True, text=True, timeout=60).stdout.strip()
            number = 0
            while os.path.lexists(os.path.join(folder, "%s.%d" % (subject_hash, number))):
                number += 1
            os.symlink(name, os.path.join(folder, "%s.%d" % (subject_hash, number)))
        return folder

    def bundle(self, *parts):
        """A new bundle file of `parts`: paths of PEM files, or texts."""
        handle, path = tempfile.mkstemp(suffix=".pem", dir=self._path("."))
        with os.fdopen(handle, "w") as out:
            for part in parts:
                out.write(read(part) if os.path.isfile(part) else part)
        return path


def read(path):
    with open(path) as source:
        return source.read()


CHAINS = Chains()

# Entries that decode to no certificate: bad Base64, and Base64 of bytes that are none.
MALFORMED_ENTRIES = ("-----BEGIN CERTIFICATE-----\nMIIB$not*base64\n-----END CERTIFICATE-----\n"
                     "-----BEGIN CERTIFICATE-----\nAAAAAAAA\n-----END CERTIFICATE-----\n")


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
    try:
        status, out, err = run_tool(["-u", link, "-r", "-o", folder], env=env)
    finally:
        shutil.rmtree(folder, True)
    assert status == 0 and err == b"", (status, out, err)
    return out.decode("utf-8")


def openssl_verifies(chain, cert_file, cert_dir):
    """Whether the openssl command, loading every root of `cert_file` and `cert_dir`, verifies
    the leaf of `chain` (a server's "cert" file: the leaf, then its intermediate)."""
    leaf, intermediate = chain + ".leaf", chain + ".intermediate"
    text = read(chain)
    cut = text.index("-----END CERTIFICATE-----") + len("-----END CERTIFICATE-----\n")
    for path, part in ((leaf, text[:cut]), (intermediate, text[cut:])):
        with open(path, "w") as out:
            out.write(part)
    command = ["openssl", "verify"]
    command += ["-CAfile", cert_file] if cert_file else ["-no-CAfile"]
    command += ["-CApath", cert_dir] if cert_dir else ["-no-CApath"]
    command += ["-no-CAstore", "-untrusted", intermediate]
    done = subprocess.run(command + [leaf], capture_output=True, timeout=60)
    return done.returncode == 0


def has_ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as probe:
            probe.bind(("::1", 0))
        return True
    except OSError:
        return False


@harness.requires_tool
class TlsTest(unittest.TestCase):

    def assertFetched(self, server, link, env):
        out = fetch(link, env)
        self.assertTrue(out.startswith(HEADING + "\n"), out)
        self.assertEqual(len(server.requests), 1)

    def assertRefused(self, server, link, env):
        out = fetch(link, env)
        error = out.splitlines()[0]
        self.assertTrue(error.startswith('Get "%s": ' % link), error)
        self.assertEqual(server.requests, [])
        return error

    def assertVerdict(self, files, env, verifies):
        """Serves the feed with `files` and fetches it with the roots `env` names: fetched when
        `verifies`, else refused, with the refusal's first line returned."""
        with HttpsServer(files=files) as server:
            server.serve(FEED_PATH, ATOM)
            link = server.url(FEED_PATH)
            if verifies:
                self.assertFetched(server, link, env)
                return None
            return self.assertRefused(server, link, env)

    def test_each_chain_under_each_protocol_version(self):
        # The server speaks one version only; the link names the address and then the name,
        # so both kinds of subject name are matched under each version and key type.
        for kind in KEYS:
            files = CHAINS.server(kind)
            for version in (ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_3):
                for host in ("127.0.0.1", "localhost"):
                    with self.subTest(kind=kind, version=version.name, host=host), \
                            HttpsServer(files=files) as server:
                        server._context.minimum_version = version
                        server._context.maximum_version = version
                        server.serve(FEED_PATH, ATOM)
                        self.assertFetched(server, server.url(FEED_PATH, host=host),
                                           {"SSL_CERT_FILE": files["ca"]})

    def test_certificates_refused(self):
        other_root = CHAINS.root("p384")
        cases = [
            # (what, leaf, host in the link, root trusted)
            ("a name the certificate lacks", "good", "other.localhost", None),
            ("an address the certificate lacks", "other address", "127.0.0.1", None),
            ("an address only in the common name", "address only in the common name",
             "127.0.0.1", None),
            ("an address spelt as a DNS name", "address spelt as a DNS name", "127.0.0.1",
             None),
            ("an untrusted root", "good", "127.0.0.1", other_root),
            ("an expired certificate", "expired", "127.0.0.1", None),
        ]
        for what, leaf, host, root in cases:
            files = CHAINS.server("p256", leaf)
            with self.subTest(what), HttpsServer(files=files) as server:
                server.serve(FEED_PATH, ATOM)
                link = server.url(FEED_PATH, host=host)
                error = self.assertRefused(server, link, {"SSL_CERT_FILE": root or files["ca"]})
                if host != "127.0.0.1":
                    self.assertIn(host, error)

    def test_certificates_that_do_verify_for_the_other_name(self):
        # The refusals above are of the address alone: the same leaves verify for the name.
        for leaf in ("other address", "address spelt as a DNS name"):
            files = CHAINS.server("p256", leaf)
            with self.subTest(leaf), HttpsServer(files=files) as server:
                server.serve(FEED_PATH, ATOM)
                self.assertFetched(server, server.url(FEED_PATH, host="localhost"),
                                   {"SSL_CERT_FILE": files["ca"]})

    @unittest.skipUnless(has_ipv6_loopback(), "no IPv6 loopback address")
    def test_ipv6_loopback_against_a_certificate_for_127_0_0_1(self):
        files = CHAINS.server("p256")
        with HttpsServer(files=files, address="::1") as server:
            server.serve(FEED_PATH, ATOM)
            self.assertRefused(server, server.url(FEED_PATH, host="[::1]"),
                               {"SSL_CERT_FILE": files["ca"]})

    def test_where_the_roots_come_from(self):
        files = CHAINS.server("rsa2048")
        root = files["ca"]
        other = CHAINS.root("p384")
        twin = CHAINS.root("rsa2048", twin=True)
        system = [SYSTEM_BUNDLE] if os.path.isfile(SYSTEM_BUNDLE) else []
        cases = [
            # (what, SSL_CERT_FILE, SSL_CERT_DIR, verifies)
            ("file alone", root, None, True),
            ("folder alone", None, CHAINS.folder(other, root), True),
            ("both, root in the file only", root, CHAINS.folder(other), True),
            ("both, root in the folder only", CHAINS.bundle(other), CHAINS.folder(root), True),
            ("both, root in both", CHAINS.bundle(other, root), CHAINS.folder(root), True),
            ("bundle with malformed entries",
             CHAINS.bundle(MALFORMED_ENTRIES, other, MALFORMED_ENTRIES, root), None, True),
            # A root of the same subject and another key comes first; the right one still
            # verifies, in a bundle and in a folder (hash.0 and hash.1).
            ("bundle with a twin first", CHAINS.bundle(twin, root), None, True),
            ("folder with a twin first", None, CHAINS.folder(twin, root), True),
            ("the machine's bundle and the root", CHAINS.bundle(*system, root), None, True),
            ("neither holds the root", CHAINS.bundle(*system, other), CHAINS.folder(twin),
             False),
            ("a file that does not exist", CHAINS.bundle(root) + ".gone", None, False),
        ]
        for what, cert_file, cert_dir, verifies in cases:
            # The same verdict as the TLS library's own reading of every root given, except
            # where the tool skips malformed entries and that reading refuses the whole file.
            if "malformed" not in what:
                self.assertEqual(openssl_verifies(files["cert"], cert_file, cert_dir), verifies,
                                 what)
            env = {}
            if cert_file:
                env["SSL_CERT_FILE"] = cert_file
            if cert_dir:
                env["SSL_CERT_DIR"] = cert_dir
            with self.subTest(what):
                self.assertVerdict(files, env, verifies)

    def test_a_chain_that_holds_its_root(self):
        # The server sends its root as well. The trusted copy, in either place, verifies it;
        # a trusted root of the same subject and another key must not.
        files = CHAINS.server("p256")
        root = files["ca"]
        twin = CHAINS.root("p256", twin=True)
        files["cert"] = CHAINS.bundle(files["cert"], root)
        cases = [
            ("the root in the file", {"SSL_CERT_FILE": root}, True),
            ("the root in the folder", {"SSL_CERT_DIR": CHAINS.folder(root)}, True),
            ("a twin in the file", {"SSL_CERT_FILE": twin}, False),
            ("a twin in the folder", {"SSL_CERT_DIR": CHAINS.folder(twin)}, False),
        ]
        for what, env, verifies in cases:
            with self.subTest(what):
                error = self.assertVerdict(files, env, verifies)
                if not verifies:
                    self.assertIn("certificate", error)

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
