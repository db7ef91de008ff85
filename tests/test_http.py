"""Black-box tests of feed retrieval: the requests on the wire, redirects, statuses, content
codings, TLS, proxies, stalls and the failure texts, all against loopback servers."""

import base64
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import zlib

import harness
from harness import HttpServer, HttpsServer, Reset, Stall, http_response, run_tool

FAILURE = "解析发布版本时出错:"
HEADING = "=== 发布版本信息 ==="
NOT_A_FEED = "Failed to detect feed type"
FEED_PATH = "/o/r/releases.atom"

ATOM = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <id>tag:example.com,2024:releases</id>
  <title>Releases</title>
  <updated>2024-01-15T10:30:00Z</updated>
  <entry>
    <id>tag:example.com,2024:v1.2.3</id>
    <title>v1.2.3</title>
    <updated>2024-01-15T10:30:00Z</updated>
    <link rel="alternate" type="text/html" href="https://example.com/o/r/releases/tag/v1.2.3"/>
    <content type="html">&lt;p&gt;notes&lt;/p&gt;</content>
  </entry>
</feed>
"""


def fetch(link, env=None):
    """Runs the release pass on `link` into a fresh folder; returns (stdout text, folder)."""
    folder = tempfile.mkdtemp(prefix="repowatch-http-")
    status, out, err = run_tool(["-u", link, "-r", "-o", folder], env=env)
    assert status == 0, (status, out, err)
    assert err == b"", err
    return out.decode("utf-8"), folder


@harness.requires_tool
class HttpTest(unittest.TestCase):

    def assertFailure(self, out, link, message):
        """The tool printed `message` alone and then in the release failure line."""
        self.assertEqual(out, "%s\n%s %s %s\n" % (message, FAILURE, link, message))

    def assertReachedReader(self, out):
        """The body reached the feed reader unchanged: it was read as the sample feed."""
        self.assertTrue(out.startswith(HEADING + "\n"), out)
        self.assertIn("v1.2.3", out)

    def test_first_request_head_is_exact(self):
        with HttpServer() as server:
            link = server.serve(FEED_PATH, ATOM)
            out, _ = fetch(link)
            self.assertReachedReader(out)
            self.assertEqual(len(server.requests), 1)
            self.assertEqual(
                server.requests[0].head,
                b"GET /o/r/releases.atom HTTP/1.1\r\n"
                b"Host: 127.0.0.1:%d\r\n"
                b"User-Agent: repowatch/1.0\r\n"
                b"Accept-Encoding: gzip\r\n"
                b"\r\n" % server.port)

    def test_query_is_sent_and_fragment_is_not(self):
        with HttpServer() as server:
            server.serve("/feed", ATOM)
            fetch(server.url("/feed?x=1&y#top/releases.atom"))
            self.assertEqual(server.requests[0].target, "/feed?x=1&y")

    def test_redirected_request_carries_referer(self):
        with HttpServer() as server:
            server.route("/old/releases.atom", harness.redirect("/o/r/releases.atom", 301))
            server.serve(FEED_PATH, ATOM)
            out, _ = fetch(server.url("/old/releases.atom"))
            self.assertReachedReader(out)
            self.assertEqual(len(server.requests), 2)
            self.assertEqual(
                server.requests[1].head,
                b"GET /o/r/releases.atom HTTP/1.1\r\n"
                b"Host: 127.0.0.1:%d\r\n"
                b"User-Agent: repowatch/1.0\r\n"
                b"Referer: http://127.0.0.1:%d/old/releases.atom\r\n"
                b"Accept-Encoding: gzip\r\n"
                b"\r\n" % (server.port, server.port))

    def test_fragment_of_the_link_reaches_neither_referer_nor_message(self):
        with HttpServer() as server:
            server.route("/old/releases.atom", harness.redirect("/gone/releases.atom"))
            server.route("/gone/releases.atom", http_response(404))
            link = server.url("/old/releases.atom#top")
            out, _ = fetch(link)
            self.assertEqual([r.target for r in server.requests],
                             ["/old/releases.atom", "/gone/releases.atom"])
            self.assertEqual(server.requests[1].header("Referer"),
                             server.url("/old/releases.atom"))
            self.assertFailure(out, link + "/releases.atom", "http error: 404 Not Found")
            server.route("/bad/releases.atom", harness.redirect("http://[::1/x"))
            link = server.url("/bad/releases.atom#top")
            out, _ = fetch(link)
            self.assertFailure(
                out, link + "/releases.atom",
                'Get "%s": failed to parse Location header "http://[::1/x": '
                'parse "http://[::1/x": missing \']\' in host' % server.url("/bad/releases.atom"))

    def test_every_redirect_status_is_followed(self):
        for status in (301, 302, 303, 307, 308):
            with self.subTest(status=status), HttpServer() as server:
                server.route("/a/releases.atom", harness.redirect(server.url(FEED_PATH), status))
                server.serve(FEED_PATH, ATOM)
                out, _ = fetch(server.url("/a/releases.atom"))
                self.assertReachedReader(out)
                self.assertEqual([r.target for r in server.requests],
                                 ["/a/releases.atom", FEED_PATH])

    def test_referer_within_https_and_none_from_https_to_http(self):
        with HttpsServer() as secure, HttpServer() as plain:
            plain.serve(FEED_PATH, ATOM)
            secure.route("/a/releases.atom", harness.redirect("/b/releases.atom"))
            secure.route("/b/releases.atom", harness.redirect(plain.url(FEED_PATH)))
            out, _ = fetch(secure.url("/a/releases.atom"), env=secure.trust_env())
            self.assertReachedReader(out)
            self.assertEqual(secure.requests[1].header("Referer"),
                             secure.url("/a/releases.atom"))
            self.assertEqual(len(plain.requests), 1)
            self.assertIsNone(plain.requests[0].header("Referer"))
            self.assertEqual(plain.requests[0].header("User-Agent"), "repowatch/1.0")

    def test_basic_authorization_from_the_link(self):
        with HttpServer() as server:
            server.serve(FEED_PATH, ATOM)
            fetch("http://user:pa%%3Ass@127.0.0.1:%d%s" % (server.port, FEED_PATH))
            credentials = base64.b64encode(b"user:pa:ss")
            self.assertEqual(
                server.requests[0].head,
                b"GET /o/r/releases.atom HTTP/1.1\r\n"
                b"Host: 127.0.0.1:%d\r\n"
                b"User-Agent: repowatch/1.0\r\n"
                b"Authorization: Basic %s\r\n"
                b"Accept-Encoding: gzip\r\n"
                b"\r\n" % (server.port, credentials))

    def test_redirected_https_request_with_credentials_is_exact(self):
        with HttpsServer() as server:
            server.route("/a/releases.atom", harness.redirect("/o/r/releases.atom", 307))
            server.serve(FEED_PATH, ATOM)
            out, _ = fetch("https://u:p%%40w@127.0.0.1:%d/a/releases.atom" % server.port,
                           env=server.trust_env())
            self.assertReachedReader(out)
            credentials = base64.b64encode(b"u:p@w")
            self.assertEqual([r.head for r in server.requests], [
                b"GET /a/releases.atom HTTP/1.1\r\n"
                b"Host: 127.0.0.1:%d\r\n"
                b"User-Agent: repowatch/1.0\r\n"
                b"Authorization: Basic %s\r\n"
                b"Accept-Encoding: gzip\r\n"
                b"\r\n" % (server.port, credentials),
                b"GET /o/r/releases.atom HTTP/1.1\r\n"
                b"Host: 127.0.0.1:%d\r\n"
                b"User-Agent: repowatch/1.0\r\n"
                b"Authorization: Basic %s\r\n"
                b"Referer: https://127.0.0.1:%d/a/releases.atom\r\n"
                b"Accept-Encoding: gzip\r\n"
                b"\r\n" % (server.port, credentials, server.port),
            ])

    def test_international_host_name_is_sent_in_ascii(self):
        # libcurl (7.78 and later) resolves names below "localhost" to the loopback
        # interface itself, without asking a name server.
        with HttpServer() as server:
            server.serve(FEED_PATH, ATOM)
            out, _ = fetch("http://b\u00fccher.localhost:%d%s" % (server.port, FEED_PATH))
            if not server.requests:
                self.skipTest("this libcurl does not resolve names below localhost: " + out)
            self.assertReachedReader(out)
            self.assertEqual(server.requests[0].header("Host"),
                             "xn--bcher-kva.localhost:%d" % server.port)

    def test_password_is_masked_in_messages(self):
        port = harness.unused_port()
        link = "http://user:secret@127.0.0.1:%d%s" % (port, FEED_PATH)
        out, _ = fetch(link)
        error, failure_line = out.splitlines()[:2]
        self.assertTrue(error.startswith(
            'Get "http://user:***@127.0.0.1:%d/o/r/releases.atom": ' % port), error)
        self.assertEqual(failure_line, "解析发布版本时出错: http://user:***@127.0.0.1:%d%s %s"
                         % (port, FEED_PATH, error))
        self.assertNotIn("secret", out)

    def test_ten_requests_then_stop_with_the_last_location(self):
        with HttpServer() as server:
            first = server.redirect_chain(10, "/hop11/releases.atom?raw")
            server.serve("/hop11/releases.atom", ATOM)
            out, _ = fetch(first)
            self.assertEqual(len(server.requests), 10)
            self.assertFailure(out, first,
                               'Get "/hop11/releases.atom?raw": stopped after 10 redirects')

    def test_nine_redirects_are_followed(self):
        with HttpServer() as server:
            first = server.redirect_chain(9, server.url(FEED_PATH))
            server.serve(FEED_PATH, ATOM)
            out, _ = fetch(first)
            self.assertEqual(len(server.requests), 10)
            self.assertReachedReader(out)

    def test_location_that_cannot_be_parsed(self):
        with HttpServer() as server:
            server.route(FEED_PATH, harness.redirect("http://[::1/x"))
            link = server.url(FEED_PATH)
            out, _ = fetch(link)
            self.assertFailure(
                out, link,
                'Get "%s": failed to parse Location header "http://[::1/x": '
                'parse "http://[::1/x": missing \']\' in host' % link)

    def test_success_statuses_reach_the_reader(self):
        for status in (201, 203):
            with self.subTest(status=status), HttpServer() as server:
                out, _ = fetch(server.serve(FEED_PATH, ATOM, status=status))
                self.assertReachedReader(out)

    def test_other_statuses_fail_with_the_status_text_as_sent(self):
        cases = [
            ("HTTP/1.1 404 Not Found", "404 Not Found"),
            ("HTTP/1.1 304 Not Modified", "304 Not Modified"),
            ("HTTP/1.1 500", "500"),
            ("HTTP/1.1   500  Broken  Here", "500  Broken  Here"),
            ("HTTP/1.1 302 Found", "302 Found"),  # a redirect without Location is final
        ]
        for status_line, text in cases:
            with self.subTest(status_line=status_line), HttpServer() as server:
                server.route(FEED_PATH, http_response(status_line=status_line, body=ATOM))
                link = server.url(FEED_PATH)
                out, _ = fetch(link)
                self.assertFailure(out, link, "http error: " + text)

    def test_redirect_with_empty_location_is_final(self):
        with HttpServer() as server:
            server.route(FEED_PATH, http_response(307, headers=[("Location", "")]))
            link = server.url(FEED_PATH)
            out, _ = fetch(link)
            self.assertFailure(out, link, "http error: 307 Temporary Redirect")
            self.assertEqual(len(server.requests), 1)

    def test_failed_fetch_creates_and_empties_no_report_file(self):
        with HttpServer() as server:
            server.route(FEED_PATH, http_response(404))
            folder = tempfile.mkdtemp(prefix="repowatch-http-")
            old = os.path.join(folder, "releases.atom")
            with open(old, "w") as f:
                f.write("old report\n")
            run_tool(["-u", server.url(FEED_PATH), "-r", "-o", folder])
            with open(old) as f:
                self.assertEqual(f.read(), "old report\n")
            out, fresh = fetch(server.url(FEED_PATH))
            self.assertEqual(os.listdir(fresh), [])

    def test_gzip_is_decoded_in_any_letter_case(self):
        for coding in ("gzip", "GZIP", "GZip"):
            with self.subTest(coding=coding), HttpServer() as server:
                server.route(FEED_PATH, http_response(
                    headers=[("Content-Encoding", coding)], body=harness.gzip_bytes(ATOM)))
                out, _ = fetch(server.url(FEED_PATH))
                self.assertReachedReader(out)

    def test_gzip_in_several_members(self):
        with HttpServer() as server:
            body = harness.gzip_bytes(ATOM[:100]) + harness.gzip_bytes(ATOM[100:])
            server.route(FEED_PATH, http_response(
                headers=[("Content-Encoding", "gzip")], body=body, content_length=None))
            out, _ = fetch(server.url(FEED_PATH))
            self.assertReachedReader(out)

    def test_gzip_is_undone_on_the_final_response_only(self):
        not_gzip = [("Content-Encoding", "gzip")]
        with HttpServer() as server:
            server.route("/a/releases.atom", http_response(
                301, headers=not_gzip + [("Location", "/b/releases.atom")], body=b"not gzip"))
            server.route("/b/releases.atom", http_response(
                404, headers=not_gzip, body=b"not gzip either"))
            link = server.url("/a/releases.atom")
            out, _ = fetch(link)
            self.assertFailure(out, link, "http error: 404 Not Found")
            self.assertEqual(len(server.requests), 2)

    def test_other_codings_are_passed_on_undecoded(self):
        with HttpServer() as server:
            server.route("/deflate/releases.atom", http_response(
                headers=[("Content-Encoding", "deflate")], body=zlib.compress(ATOM.encode())))
            server.route("/custom/releases.atom", http_response(
                headers=[("Content-Encoding", "x-custom")], body=ATOM))
            link = server.url("/deflate/releases.atom")
            out, _ = fetch(link)
            self.assertFailure(out, link, NOT_A_FEED)
            out, _ = fetch(server.url("/custom/releases.atom"))
            self.assertReachedReader(out)

    def test_empty_success_body_is_not_a_feed(self):
        for coding in (None, "gzip"):
            with self.subTest(coding=coding), HttpServer() as server:
                headers = [("Content-Encoding", coding)] if coding else []
                server.route(FEED_PATH, http_response(headers=headers))
                link = server.url(FEED_PATH)
                out, _ = fetch(link)
                self.assertFailure(out, link, NOT_A_FEED)

    def test_https_with_trusted_certificate_offers_no_alpn(self):
        with HttpsServer() as server:
            out, _ = fetch(server.serve(FEED_PATH, ATOM), env=server.trust_env())
            self.assertReachedReader(out)
            self.assertEqual(len(server.requests), 1)
            self.assertIsNone(server.requests[0].alpn)
            self.assertEqual(server.requests[0].version, "HTTP/1.1")
            out, _ = fetch(server.url(FEED_PATH, host="localhost"), env=server.trust_env())
            self.assertReachedReader(out)

    def test_roots_from_a_certificate_folder(self):
        with HttpsServer() as server:
            folder = tempfile.mkdtemp(prefix="repowatch-certs-")
            subject_hash = subprocess.run(
                ["openssl", "x509", "-hash", "-noout", "-in", server.ca_file],
                check=True, capture_output=True, text=True).stdout.strip()
            shutil.copy(server.ca_file, os.path.join(folder, subject_hash + ".0"))
            out, _ = fetch(server.serve(FEED_PATH, ATOM), env={"SSL_CERT_DIR": folder})
            self.assertReachedReader(out)

    def test_untrusted_certificate_fails_with_the_prefix(self):
        with HttpsServer() as server:
            link = server.serve(FEED_PATH, ATOM)
            out, _ = fetch(link)
            error = out.splitlines()[0]
            self.assertTrue(error.startswith('Get "%s": ' % link), error)
            self.assertIn("certificate", error)
            self.assertEqual(server.requests, [])

    def test_proxy_variables_are_ignored(self):
        with HttpServer() as trap, HttpServer() as plain, HttpsServer() as secure:
            proxy = trap.url("/")
            dead = "http://127.0.0.1:%d" % harness.unused_port()
            env = {"http_proxy": proxy, "HTTP_PROXY": proxy, "https_proxy": proxy,
                   "HTTPS_PROXY": proxy, "ALL_PROXY": dead, "all_proxy": dead}
            out, _ = fetch(plain.serve(FEED_PATH, ATOM), env=env)
            self.assertReachedReader(out)
            out, _ = fetch(secure.serve(FEED_PATH, ATOM), env={**env, **secure.trust_env()})
            self.assertReachedReader(out)
            self.assertEqual(len(plain.requests), 1)
            self.assertEqual(len(secure.requests), 1)
            self.assertEqual(trap.connections, 0)

    def test_link_errors_send_nothing(self):
        cases = [
            ("host/owner/name",
             'Get "host/owner/name/releases.atom": unsupported protocol scheme ""'),
            ("ftp://example.com/o/r",
             'Get "ftp://example.com/o/r/releases.atom": unsupported protocol scheme "ftp"'),
            ("http:///o/r", 'Get "http:///o/r/releases.atom": http: no Host in request URL'),
            ("http://example.com:8x/o/r",
             'parse "http://example.com:8x/o/r/releases.atom": invalid port ":8x" after host'),
            (":example.com/o/r", 'parse ":example.com/o/r/releases.atom": missing protocol scheme'),
        ]
        for link, message in cases:
            with self.subTest(link=link):
                out, _ = fetch(link)
                self.assertFailure(out, link + "/releases.atom", message)

    def test_scheme_in_capitals_is_accepted(self):
        with HttpServer() as server:
            server.serve(FEED_PATH, ATOM)
            out, _ = fetch("HTTP://127.0.0.1:%d%s" % (server.port, FEED_PATH))
            self.assertReachedReader(out)
            self.assertEqual(len(server.requests), 1)

    def test_stalled_server_fails_within_the_stall_limit(self):
        with HttpServer() as server:
            server.route(FEED_PATH, Stall(b"", seconds=60))
            link = server.url(FEED_PATH)
            started = time.monotonic()
            out, _ = fetch(link, env={"REPOWATCH_STALL_TIMEOUT": "2"})
            elapsed = time.monotonic() - started
            error = out.splitlines()[0]
            self.assertTrue(error.startswith('Get "%s": ' % link), error)
            self.assertLess(elapsed, 20)
            self.assertGreaterEqual(elapsed, 1.5)

    def test_body_stalling_part_way_is_a_stream_failure(self):
        with HttpServer() as server:
            head = http_response(body=b"", content_length=len(ATOM))
            server.route(FEED_PATH, Stall(head + ATOM[:200].encode(), seconds=60))
            started = time.monotonic()
            out, _ = fetch(server.url(FEED_PATH), env={"REPOWATCH_STALL_TIMEOUT": "2"})
            self.assertLess(time.monotonic() - started, 20)
            error = out.splitlines()[0]
            # Reading the body broke off: no request prefix; the reader meets the failure.
            self.assertFalse(error.startswith("Get "), error)
            self.assertNotEqual(error, NOT_A_FEED)

    def test_body_is_read_only_as_far_as_the_reader_asks(self):
        # The reader decides from the start of the body while the rest is still to come:
        # the run ends at once, not when the stalled transfer would have failed.
        cases = [
            ("\ufeff\r\n  plain text " + " " * 100000, NOT_A_FEED),
            ("<html><body>" + " " * 100000, NOT_A_FEED),
            ("<feed><entry><title>&#0;</title></entry>" + " " * 100000,
             "XML syntax error on line 1: illegal character code U+0000"),
        ]
        for start, message in cases:
            with self.subTest(message=message), HttpServer() as server:
                head = http_response(body=b"", content_length=len(start) + 1000000)
                server.route(FEED_PATH, Stall(head + start.encode(), seconds=60))
                link = server.url(FEED_PATH)
                started = time.monotonic()
                out, _ = fetch(link)
                self.assertLess(time.monotonic() - started, 10)
                self.assertFailure(out, link, message)

    def test_body_past_the_cap_fails_where_the_reader_needs_more(self):
        # Past 64 MiB of decoded bytes (plain, or from a few kilobytes of gzip), a reader
        # that still needs bytes fails with the cap's text.
        document = b"<feed>" + b" " * (64 << 20)
        for coding in (None, "gzip"):
            with self.subTest(coding=coding), HttpServer() as server:
                body = harness.gzip_bytes(document) if coding else document
                headers = [("Content-Encoding", coding)] if coding else []
                server.route(FEED_PATH, http_response(headers=headers, body=body))
                link = server.url(FEED_PATH)
                out, _ = fetch(link)
                self.assertFailure(out, link, "response body exceeds 64 MiB")

    def test_truncated_body_is_a_stream_failure(self):
        with HttpServer() as server:
            server.route(FEED_PATH, http_response(body=ATOM[:200], content_length=len(ATOM)))
            out, _ = fetch(server.url(FEED_PATH))
            error = out.splitlines()[0]
            self.assertFalse(error.startswith("Get "), error)
            self.assertFalse(error.startswith("http error"), error)
            # The same text from every libcurl the tool is built with.
            missing = len(ATOM.encode("utf-8")) - len(ATOM[:200].encode("utf-8"))
            self.assertIn("transfer closed with %d bytes remaining to read" % missing, error)

    def test_reset_in_the_body_is_a_stream_failure(self):
        for server in (HttpServer(), HttpsServer()):
            with self.subTest(scheme=server.scheme), server:
                head = http_response(body=b"", content_length=len(ATOM))
                server.route(FEED_PATH, Reset(head + ATOM[:200].encode()))
                out, _ = fetch(server.url(FEED_PATH), env=server.trust_env())
                error = out.splitlines()[0]
                self.assertFalse(error.startswith("Get "), error)
                self.assertIn("reset", error)

    def test_server_closing_or_resetting_before_the_response(self):
        for response in (b"", Reset(), b"HTTP/1.1 200 OK\r\nContent-Le"):
            with self.subTest(response=response), HttpServer() as server:
                server.route(FEED_PATH, response)
                link = server.url(FEED_PATH)
                out, _ = fetch(link)
                error = out.splitlines()[0]
                prefix = 'Get "%s": ' % link
                self.assertTrue(error.startswith(prefix), error)
                self.assertGreater(len(error), len(prefix))

    def test_connection_refused_fails_with_the_prefix(self):
        link = "http://127.0.0.1:%d%s" % (harness.unused_port(), FEED_PATH)
        out, _ = fetch(link)
        error = out.splitlines()[0]
        self.assertTrue(error.startswith('Get "%s": ' % link), error)


if __name__ == "__main__":
    unittest.main()
