"""Black-box tests: the tool reads release and commit feeds of every kind from a loopback
server and writes the report blocks to the console and the report files."""

import os
import tempfile
import unittest

from harness import HttpServer, gzip_bytes, http_response, requires_tool, run_tool

RELEASES = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/" xml:lang="en-US">
  <id>tag:github.com,2008:https://github.com/octo/widget/releases</id>
  <link type="text/html" rel="alternate" href="https://github.com/octo/widget/releases"/>
  <link type="application/atom+xml" rel="self" href="https://github.com/octo/widget/releases.atom"/>
  <title>Release notes from widget</title>
  <updated>2024-03-05T01:02:03Z</updated>
  <entry>
    <id>tag:github.com,2008:Repository/123/v2.0.0</id>
    <updated>2024-03-05T01:02:03.9Z</updated>
    <link rel="alternate" type="text/html" href="https://github.com/octo/widget/releases/tag/v2.0.0"/>
    <title>v2.0.0</title>
    <content type="html">&lt;h2&gt;What&amp;#39;s Changed&lt;/h2&gt;
&lt;ul&gt;
&lt;li&gt;Faster parsing by &lt;a class=&quot;user-mention notranslate&quot; href=&quot;https://github.com/someone&quot;&gt;@someone&lt;/a&gt;&lt;/li&gt;
&lt;/ul&gt;</content>
    <author>
      <name>someone</name>
    </author>
    <media:thumbnail height="30" width="30" url="https://avatars.githubusercontent.com/u/1?s=60&amp;v=4"/>
  </entry>
  <entry>
    <id>tag:github.com,2008:Repository/123/nightly</id>
    <updated>sometime soon</updated>
    <link rel="alternate" type="text/html" href="https://github.com/octo/widget/releases/tag/nightly"/>
    <title>nightly</title>
    <content type="html">&lt;p&gt;undated&lt;/p&gt;</content>
  </entry>
  <entry>
    <id>tag:github.com,2008:Repository/123/v1.9.1</id>
    <updated>2024-01-15T23:30:00+00:00</updated>
    <link rel="alternate" type="text/html" href="https://github.com/octo/widget/releases/tag/v1.9.1"/>
    <title>v1.9.1</title>
    <content type="html"></content>
    <author><name>someone</name></author>
  </entry>
  <entry>
    <id>tag:github.com,2008:Repository/123/v1.9.0</id>
    <updated>2024-01-10T10:30:00Z</updated>
    <link rel="alternate" type="text/html" href="https://github.com/octo/widget/releases/tag/v1.9.0"/>
    <title>v1.9.0</title>
    <content type="html">&lt;p&gt;old&lt;/p&gt;</content>
  </entry>
</feed>
"""

COMMITS = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/" xml:lang="en-US">
  <id>tag:github.com,2008:/octo/widget/commits/main</id>
  <link type="text/html" rel="alternate" href="https://github.com/octo/widget/commits/main"/>
  <link type="application/atom+xml" rel="self" href="https://github.com/octo/widget/commits/main.atom"/>
  <title>Recent Commits to widget:main</title>
  <updated>2024-03-04T20:00:00Z</updated>
  <entry>
    <id>tag:github.com,2008:Grit::Commit/abc123</id>
    <link type="text/html" rel="alternate" href="https://github.com/octo/widget/commit/abc123"/>
    <title>
        Fix the parser for empty feeds
    </title>
    <updated>2024-03-04T20:00:00Z</updated>
    <media:thumbnail height="30" width="30" url="https://avatars.githubusercontent.com/u/1?s=30&amp;v=4"/>
    <author>
      <name>someone</name>
      <uri>https://github.com/someone</uri>
    </author>
    <content type="html">&lt;pre style=&#39;white-space:pre-wrap;width:81ex&#39;&gt;Fix the parser for empty feeds&lt;/pre&gt;</content>
  </entry>
  <entry>
    <id>tag:github.com,2008:Grit::Commit/def456</id>
    <link type="text/html" rel="alternate" href="https://github.com/octo/widget/commit/def456"/>
    <title>Merge pull request #7 from someone/topic</title>
    <updated>2024-03-04T08:00:00+02:00</updated>
    <content type="html">&lt;pre&gt;Merge&lt;/pre&gt;</content>
  </entry>
  <entry>
    <id>tag:github.com,2008:Grit::Commit/0789ab</id>
    <link type="text/html" rel="alternate" href="https://github.com/octo/widget/commit/0789ab"/>
    <title>Initial commit</title>
    <updated>2024-01-01T00:00:00Z</updated>
  </entry>
</feed>
"""

RELEASE_BLOCKS = (
    "发布版本：v2.0.0\n"
    "发布时间：2024-03-05 09:02:03\n"
    "发布说明：<h2>What&#39;s Changed</h2>\n"
    "<ul>\n"
    "<li>Faster parsing by <a class=\"user-mention notranslate\" href=\"https://github.com/someone\">"
    "@someone</a></li>\n"
    "</ul>\n"
    "版本链接：https://github.com/octo/widget/releases/tag/v2.0.0\n"
    "\n"
    "发布版本：v1.9.1\n"
    "发布时间：2024-01-16 07:30:00\n"
    "发布说明：\n"
    "版本链接：https://github.com/octo/widget/releases/tag/v1.9.1\n"
    "\n"
)

COMMIT_BLOCKS = (
    "提交说明：Fix the parser for empty feeds\n"
    "提交时间：2024-03-05 04:00:00\n"
    "详细链接：https://github.com/octo/widget/commit/abc123\n"
    "\n"
    "提交说明：Merge pull request #7 from someone/topic\n"
    "提交时间：2024-03-04 14:00:00\n"
    "详细链接：https://github.com/octo/widget/commit/def456\n"
    "\n"
)

RSS2 = """<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">
  <channel>
    <title>Widget news</title>
    <link>https://example.org/</link>
    <item>
      <title>Second</title>
      <link>https://example.org/2</link>
      <pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate>
      <content:encoded><![CDATA[<p>two</p>]]></content:encoded>
      <description>not used</description>
    </item>
    <item>
      <title>First</title>
      <link>https://example.org/1</link>
      <pubDate>Sun, 14 Jan 2024 08:30:00 +0100</pubDate>
    </item>
  </channel>
</rss>
"""

RSS1 = """<?xml version="1.0" encoding="ISO-8859-1"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel rdf:about="https://example.org/"><title>Caf\xe9</title></channel>
  <item rdf:about="https://example.org/a">
    <title>Caf\xe9 au lait</title>
    <link>https://example.org/a</link>
    <dc:date>2024-01-15T10:30:00+02:00</dc:date>
  </item>
</rdf:RDF>
""".encode("latin-1")

JSON_FEED = """{"version": "https://jsonfeed.org/version/1.1", "title": "Widget",
 "items": [
  {"id": "2", "url": "https://example.org/2", "title": " spaced ", "content_html": "<p>html</p>",
   "content_text": "text", "date_published": "2024-01-15T10:30:00+02:00"},
  null,
  {"id": "1", "url": "https://example.org/1", "title": "undated", "content_text": "x"}
 ]}
"""


@requires_tool
class GitHubFeedsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.out = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def report(self, name):
        with open(os.path.join(self.out, name), "rb") as f:
            return f.read().decode("utf-8")

    def test_both_feeds_end_to_end(self):
        with HttpServer() as server:
            server.serve("/octo/widget/releases.atom", RELEASES)
            server.serve("/octo/widget/commits.atom", COMMITS)
            status, out, err = run_tool(["-u", server.url("/octo/widget/"), "-all", "-n", "2",
                                         "-o", self.out])
            targets = [r.target for r in server.requests]
        self.assertEqual(status, 0)
        self.assertEqual(err, b"")
        self.assertEqual(out.decode("utf-8"),
                         "=== 发布版本信息 ===\n" + RELEASE_BLOCKS +
                         "=== 提交记录信息 ===\n" + COMMIT_BLOCKS)
        self.assertEqual(self.report("releases.atom"), RELEASE_BLOCKS)
        self.assertEqual(self.report("commits.atom"), COMMIT_BLOCKS)
        self.assertEqual(targets, ["/octo/widget/releases.atom", "/octo/widget/commits.atom"])

    def test_gzip_served_feed(self):
        body = gzip_bytes(RELEASES)
        with HttpServer() as server:
            server.route("/o/r/releases.atom", http_response(
                200, headers=[("Content-Type", "application/atom+xml"),
                              ("Content-Encoding", "GZip")], body=body))
            status, out, _ = run_tool(["-u", server.url("/o/r"), "-n", "1", "-o", self.out])
        self.assertEqual(status, 0)
        self.assertIn("发布版本：v2.0.0\n", out.decode("utf-8"))
        self.assertTrue(self.report("releases.atom").startswith("发布版本：v2.0.0\n"))

    def test_feed_without_dates_writes_an_empty_report(self):
        undated = RELEASES.replace("<updated>", "<updated>x")
        with open(os.path.join(self.out, "releases.atom"), "w") as f:
            f.write("left over from an earlier run\n")
        with HttpServer() as server:
            server.serve("/o/r/releases.atom", undated)
            status, out, _ = run_tool(["-u", server.url("/o/r"), "-o", self.out])
        self.assertEqual(status, 0)
        self.assertEqual(out.decode("utf-8"), "=== 发布版本信息 ===\n")
        self.assertEqual(self.report("releases.atom"), "")

    def test_malformed_or_unknown_documents_fail_before_any_report(self):
        cases = [
            (RELEASES.replace("</entry>", "</entry", 1), "XML syntax error on line 22: invalid characters between </entry and >"),
            ("<html><body>not a feed</body></html>", "Failed to detect feed type"),
            ("", "Failed to detect feed type"),
            (RELEASES[:700], "XML syntax error on line"),
        ]
        for body, want in cases:
            with self.subTest(want=want), HttpServer() as server:
                link = server.serve("/o/r/releases.atom", body)
                status, out, _ = run_tool(["-u", server.url("/o/r"), "-all", "-o", self.out])
                self.assertEqual(status, 0)
                text = out.decode("utf-8")
                first, second = text.split("\n")[:2]
                self.assertTrue(first.startswith(want), text)
                self.assertEqual(second, "解析发布版本时出错: %s %s" % (link, first))
                self.assertEqual(os.listdir(self.out), [])

    def test_truncated_body_reports_the_read_failure(self):
        body = RELEASES.encode("utf-8")
        with HttpServer() as server:
            server.route("/o/r/releases.atom",
                         http_response(200, body=body[:500], content_length=len(body)))
            status, out, _ = run_tool(["-u", server.url("/o/r"), "-o", self.out])
        self.assertEqual(status, 0)
        lines = out.decode("utf-8").split("\n")
        self.assertFalse(lines[0].startswith("XML syntax error"), lines)
        self.assertFalse(lines[0].startswith("Get "), lines)
        self.assertTrue(lines[1].startswith("解析发布版本时出错: "), lines)
        self.assertEqual(os.listdir(self.out), [])


@requires_tool
class OtherFeedKindsTest(unittest.TestCase):
    def read(self, body, count="5"):
        with tempfile.TemporaryDirectory() as out, HttpServer() as server:
            server.serve("/o/r/releases.atom", body)
            status, stdout, _ = run_tool(["-u", server.url("/o/r"), "-n", count, "-o", out])
            self.assertEqual(status, 0)
            with open(os.path.join(out, "releases.atom"), "rb") as f:
                self.assertEqual(f.read(), stdout.split(b"\n", 1)[1])
            return stdout.decode("utf-8")

    def test_rss2(self):
        self.assertEqual(self.read(RSS2),
                         "=== 发布版本信息 ===\n"
                         "发布版本：Second\n发布时间：2024-01-15 16:30:00\n发布说明：<p>two</p>\n"
                         "版本链接：https://example.org/2\n\n"
                         "发布版本：First\n发布时间：2024-01-14 15:30:00\n发布说明：\n"
                         "版本链接：https://example.org/1\n\n")

    def test_rss1_in_latin1(self):
        self.assertEqual(self.read(RSS1),
                         "=== 发布版本信息 ===\n"
                         "发布版本：Café au lait\n发布时间：2024-01-15 16:30:00\n发布说明：\n"
                         "版本链接：https://example.org/a\n\n")

    def test_json_feed(self):
        self.assertEqual(self.read(JSON_FEED),
                         "=== 发布版本信息 ===\n"
                         "发布版本： spaced \n发布时间：2024-01-15 16:30:00\n发布说明：<p>html</p>\n"
                         "版本链接：https://example.org/2\n\n")


if __name__ == "__main__":
    unittest.main()
