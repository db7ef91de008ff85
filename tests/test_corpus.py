"""The tool on every document of the real-world seed set (tests/corpus/), each served from a
loopback HTTP server as a release feed.

Whatever a document holds, the run must end by itself within the time limit, with exit
status 0 and nothing on standard error (so no crash and no sanitizer report), and print
either the release heading followed by the same blocks as the report file holds, or the
release pass's failure line. The GitHub release feed captures must give a report.
"""

import concurrent.futures
import csv
import os
import tempfile
import unittest

from harness import HttpServer, requires_tool, run_tool

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
TIME_LIMIT = 60  # seconds per run; a sanitizer build needs far less than this
RELEASE_HEADING = "=== 发布版本信息 ===\n".encode("utf-8")
RELEASE_FAILURE = "解析发布版本时出错:".encode("utf-8")

# Captures of real GitHub release feeds: these must be read into a report.
MUST_REPORT = (
    "rss-feed-filterer/testdata/releases.atom",
    "rss-feed-filterer/testdata/s3-manager_releases.atom",
    "rss-feed-filterer/test/releases.atom",
    "rss-parser/gulp-atom.atom",
)


def corpus_files():
    """Paths (relative to tests/corpus) of the documents listed in INDEX.tsv."""
    with open(os.path.join(CORPUS, "INDEX.tsv"), newline="", encoding="utf-8") as index:
        rows = list(csv.reader(index, delimiter="\t"))
    return [row[0] for row in rows[1:] if row]


def run_on(server, name):
    """Serves `name` and runs the tool on it; returns (exit, stdout, stderr, report or None)."""
    with open(os.path.join(CORPUS, name), "rb") as document:
        body = document.read()
    path = "/" + name + "/releases.atom"
    server.serve(path, body, content_type="application/octet-stream")
    with tempfile.TemporaryDirectory() as out_dir:
        status, out, err = run_tool(["-u", server.url(path), "-r", "-n", "3", "-o", out_dir],
                                    timeout=TIME_LIMIT)
        report_path = os.path.join(out_dir, "releases.atom")
        report = None
        if os.path.exists(report_path):
            with open(report_path, "rb") as report_file:
                report = report_file.read()
    return status, out, err, report


@requires_tool
class CorpusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names = corpus_files()
        cls.results = {}
        with HttpServer(max_requests=2 * len(cls.names) + 10, lifetime=3600) as server:
            workers = max(1, min(4, os.cpu_count() or 1))
            with concurrent.futures.ThreadPoolExecutor(workers) as pool:
                futures = {name: pool.submit(run_on, server, name) for name in cls.names}
                for name, future in futures.items():
                    try:
                        cls.results[name] = future.result()
                    except Exception as failure:  # a timeout or an unreadable file
                        cls.results[name] = failure

    def test_seed_set_is_present(self):
        self.assertGreater(len(self.names), 100)
        for name in MUST_REPORT:
            self.assertIn(name, self.names)

    def test_every_document_gives_a_report_or_an_error(self):
        for name in self.names:
            with self.subTest(document=name):
                result = self.results[name]
                if isinstance(result, Exception):
                    self.fail("run did not finish: %r" % result)
                status, out, err, report = result
                self.assertEqual(status, 0, out + err)
                self.assertEqual(err, b"")
                if out.startswith(RELEASE_HEADING):
                    self.assertIsNotNone(report, "heading printed but no report file")
                    self.assertEqual(out[len(RELEASE_HEADING):], report)
                else:
                    self.assertIn(RELEASE_FAILURE, out)
                    self.assertIsNone(report, "report file written after a failed read")

    def test_release_feed_captures_give_reports(self):
        for name in MUST_REPORT:
            with self.subTest(document=name):
                result = self.results[name]
                self.assertNotIsInstance(result, Exception)
                status, out, _, report = result
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(RELEASE_HEADING), out[:300])
                self.assertTrue(report, "empty report for a release feed")


if __name__ == "__main__":
    unittest.main()
