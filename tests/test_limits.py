"""Black-box tests of what keeps a run from being held: the stall limit in every phase of a
response, the whole-chain time limit against trickling servers and slow redirect chains,
over-long header lines, and report paths that are not files. All against loopback servers;
each case takes at most a few seconds."""

import os
import shutil
import socket
import tempfile
import time
import unittest

import harness
from harness import HttpServer, Stall, Trickle, http_response, redirect, run_tool

FAILURE = "解析发布版本时出错:"
FEED_PATH = "/o/r/releases.atom"
HOP = "/hop%d/releases.atom"

ATOM_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <id>tag:example.com,2024:releases</id>
  <title>Releases</title>
"""
ATOM = ATOM_HEAD + """  <entry>
    <id>tag:example.com,2024:v1.2.3</id>
    <title>v1.2.3</title>
    <updated>2024-01-15T10:30:00Z</updated>
    <link rel="alternate" type="text/html" href="https://example.com/o/r/releases/tag/v1.2.3"/>
    <content type="html">&lt;p&gt;notes&lt;/p&gt;</content>
  </entry>
</feed>
"""
BLOCK = ("发布版本：v1.2.3\n发布时间：2024-01-15 18:30:00\n发布说明：<p>notes</p>\n"
         "版本链接：https://example.com/o/r/releases/tag/v1.2.3\n\n")

# A head announcing a body far longer than what follows it.
BODY_HEAD = http_response(headers=[("Content-Type", "application/atom+xml")], content_length=100000)

# Beyond a limit, a failure may come up to one second late (the limits are checked about
# once a second while nothing arrives); a loaded machine adds some scheduling delay.
TICK = 1.0
SLACK = 0.6


def stall_text(seconds):
    return "Operation too slow. Less than 1 bytes/sec transferred the last %d seconds" % seconds


def transfer_text(seconds):
    return "transfer took longer than %d seconds" % seconds


@harness.requires_tool
class LimitsTest(unittest.TestCase):

    def setUp(self):
        self.out = tempfile.mkdtemp(prefix="repowatch-limits-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def release_pass(self, link, env=None):
        """Runs the release pass on `link`; returns (stdout text, seconds the run took)."""
        started = time.monotonic()
        status, out, err = run_tool(["-u", link, "-r", "-o", self.out], env=env, timeout=30)
        elapsed = time.monotonic() - started
        self.assertEqual((status, err), (0, b""))
        return out.decode("utf-8"), elapsed

    def assertFailure(self, out, link, message):
        """The fetch failed with `message`, printed alone and in the release failure line."""
        self.assertEqual(out, "%s\n%s %s %s\n" % (message, FAILURE, link, message))

    def test_stall_limit_counts_from_the_last_byte_in_every_phase(self):
        limit = 1
        cases = [
            # (phase, what is sent before the server falls silent, failure before the body)
            ("before the status line", b"", True),
            ("within the header lines", b"HTTP/1.1 200 OK\r\nContent-Le", True),
            ("within the body, after a burst", BODY_HEAD + (ATOM_HEAD + " " * 50000).encode(), False),
        ]
        for phase, data, before_body in cases:
            with self.subTest(phase=phase), HttpServer() as server:
                stall = Stall(data, seconds=60)
                server.route(FEED_PATH, stall)
                link = server.url(FEED_PATH)
                out, _ = self.release_pass(link, env={"REPOWATCH_STALL_TIMEOUT": str(limit)})
                silent = time.monotonic() - stall.sent_at
                message = stall_text(limit)
                self.assertFailure(out, link, 'Get "%s": %s' % (link, message) if before_body else message)
                # The kernel's clock of the last byte is a few milliseconds coarse.
                self.assertGreaterEqual(silent, limit - 0.05)
                self.assertLess(silent, limit + TICK + SLACK)

    def test_bytes_keep_a_request_alive_however_they_are_cut(self):
        limit = 2
        head = "HTTP/1.1 200 OK\r\nContent-Length: %d\r\nX-Slow: " % len(ATOM.encode())
        cases = [
            # (case, what comes at once, what trickles in past the stall limit, the rest)
            # Bytes of a header line that is not complete yet reach no callback of libcurl;
            # only the system's record of the socket knows of them.
            ("within a header line", head, "abcdefgh", "\r\n\r\n" + ATOM),
            ("within the body", head + "x\r\n\r\n" + ATOM[:150], ATOM[150:158], ATOM[158:]),
        ]
        for case, first, trickled, rest in cases:
            with self.subTest(case=case), HttpServer() as server:
                if case == "within a header line" and harness.EMULATED:
                    self.skipTest("user-mode emulation does not pass on the socket's record")
                server.route(FEED_PATH, Trickle(first, every=0.3, filler=trickled, rest=rest))
                out, elapsed = self.release_pass(server.url(FEED_PATH),
                                                 env={"REPOWATCH_STALL_TIMEOUT": str(limit)})
                self.assertEqual(out, "=== 发布版本信息 ===\n" + BLOCK)
                self.assertGreater(elapsed, limit)

    def test_transfer_limit_ends_trickling_servers_and_slow_chains(self):
        limit = 2

        def slow_redirect(target):
            def respond(request):
                time.sleep(0.6)
                return redirect(target)
            return respond

        cases = [
            # (case, routes, failure before the body)
            ("a header line that never ends",
             {FEED_PATH: Trickle(b"HTTP/1.1 200 OK\r\nX-Slow: ", every=0.2)}, True),
            ("a body that never ends",
             {FEED_PATH: Trickle(BODY_HEAD + ATOM_HEAD.encode(), every=0.2, filler=b" " * 1000)}, False),
            ("a chain of slow redirects",
             {HOP % i: slow_redirect(HOP % (i + 1)) for i in range(1, 10)}, True),
        ]
        for case, routes, before_body in cases:
            with self.subTest(case=case), HttpServer() as server:
                for path, response in routes.items():
                    server.route(path, response)
                first = FEED_PATH if FEED_PATH in routes else HOP % 1
                link = server.url(first)
                # No single request stalls; the default stall limit stays far off.
                out, elapsed = self.release_pass(link, env={"REPOWATCH_TRANSFER_TIMEOUT": str(limit)})
                message = transfer_text(limit)
                if first == FEED_PATH:
                    self.assertFailure(out, link, 'Get "%s": %s' % (link, message) if before_body else message)
                else:
                    # The chain ends in whichever request was under way at the limit.
                    failing = out.splitlines()[0]
                    self.assertRegex(failing, r'^Get "%s/hop[2-9]/releases\.atom": %s$' % (server.url(""), message))
                    self.assertFailure(out, link, failing)
                    self.assertLess(len(server.requests), 9)
                self.assertGreaterEqual(elapsed, limit)
                self.assertLess(elapsed, limit + TICK + SLACK + 1.0)  # + starting the tool

    def test_header_lines_too_long_to_hold(self):
        big = "a" * (200 * 1024)
        cases = [
            ("a header", http_response(headers=[("X-Big", big)], body=ATOM), "response header too large"),
            ("a Location", redirect("/" + big), "response header too large"),
            ("a header just within the limit", http_response(headers=[("X-Big", big[:90 * 1024])], body=ATOM),
             None),
        ]
        for case, response, message in cases:
            with self.subTest(case=case), HttpServer() as server:
                server.route(FEED_PATH, response)
                link = server.url(FEED_PATH)
                out, _ = self.release_pass(link)
                if message is None:
                    self.assertEqual(out, "=== 发布版本信息 ===\n" + BLOCK)
                else:
                    self.assertFailure(out, link, 'Get "%s": %s' % (link, message))

    def test_report_paths_that_are_not_files_fail_at_once(self):
        sockets = []
        self.addCleanup(lambda: [s.close() for s in sockets])

        def fifo(path):
            os.mkfifo(path)

        def unix_socket(path):
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            sockets.append(listener)

        def null_device(path):
            os.symlink("/dev/null", path)

        cases = [
            # (case, what stands at the report path, message of the open failure or None)
            ("a FIFO", fifo, "not a regular file"),
            ("a socket", unix_socket, "not a regular file"),
            ("a directory", os.mkdir, "Is a directory"),
            ("the null device", null_device, None),
        ]
        for case, make, message in cases:
            for option, name, heading, open_failure in (
                    ("-r", "releases.atom", "=== 发布版本信息 ===", "创建或清空发布版本文件时出错"),
                    ("-c", "commits.atom", "=== 提交记录信息 ===", "创建或清空提交记录文件时出错")):
                with self.subTest(case=case, file=name), HttpServer() as server:
                    folder = tempfile.mkdtemp(dir=self.out)
                    path = os.path.join(folder, name)
                    make(path)
                    server.serve("/o/r/" + name, ATOM)
                    started = time.monotonic()
                    status, out, err = run_tool(["-u", server.url("/o/r"), option, "-o", folder],
                                                timeout=20)
                    self.assertLess(time.monotonic() - started, 10)
                    self.assertEqual((status, err), (0, b""))
                    out = out.decode("utf-8")
                    if message is None:
                        self.assertTrue(out.startswith(heading + "\n"), out)
                        self.assertNotIn("出错", out)
                    else:
                        self.assertEqual(out, "%s\n%s: open %s: %s\n" % (heading, open_failure, path, message))


if __name__ == "__main__":
    unittest.main()
