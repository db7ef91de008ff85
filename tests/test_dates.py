"""Feed dates with zone abbreviations, read by the tool with and without the system's
time-zone database: the zones that abbreviations name are built into the tool, so a router
without /usr/share/zoneinfo shows the same times as a desktop.
"""

import os
import tempfile
import unittest

from harness import HttpServer, requires_tool, run_tool

ITEM = """    <item>
      <title>{title}</title>
      <link>https://example.org/{title}</link>
      <pubDate>{date}</pubDate>
    </item>
"""

# (date as the feed writes it, the time the report shows in UTC+8)
DATES = (
    ("Fri, 5 Jan 2024 08:30:00 EST", "2024-01-05 21:30:00"),   # unpadded day
    ("Mon, 15 Jan 2024 08:30:00 EST", "2024-01-15 21:30:00"),  # padded day
    ("Fri, 05 Jul 2024 08:30:00 CET", "2024-07-05 15:30:00"),
    ("15 Jul 24 08:30 MST", "2024-07-15 23:30:00"),
    ("Mon, 15 Jul 2024 08:30:00 HST", "2024-07-16 02:30:00"),
    ("Mon, 15 Jan 2024 08:30:00 PST", "2024-01-15 16:30:00"),  # no zone PST: UTC
)


def rss():
    items = "".join(ITEM.format(title="t%d" % i, date=date) for i, (date, _) in enumerate(DATES))
    return ('<?xml version="1.0"?>\n<rss version="2.0"><channel><title>T</title>\n%s'
            "</channel></rss>\n" % items).encode("utf-8")


@requires_tool
class ZoneAbbreviationTest(unittest.TestCase):
    def run_with(self, env):
        with tempfile.TemporaryDirectory() as out, HttpServer() as server:
            server.serve("/o/r/releases.atom", rss())
            status, stdout, stderr = run_tool(
                ["-u", server.url("/o/r"), "-r", "-n", str(len(DATES)), "-o", out], env=env)
            self.assertEqual((status, stderr), (0, b""))
            return stdout.decode("utf-8")

    def test_same_times_with_and_without_the_system_database(self):
        with tempfile.TemporaryDirectory() as no_zones:
            without = self.run_with({"TZ": "UTC", "TZDIR": no_zones})
        system = self.run_with({"TZ": "UTC"})
        shown = [line.split("：", 1)[1] for line in system.split("\n")
                 if line.startswith("发布时间：")]
        self.assertEqual(shown, [time for _, time in DATES])
        self.assertEqual(without, system)


if __name__ == "__main__":
    unittest.main()
