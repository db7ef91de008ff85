"""Feed dates with zone abbreviations, read by the tool with and without the system's
time-zone database: the zones that abbreviations name are built into the tool, so a router
without /usr/share/zoneinfo shows the same times as a desktop. A router's local zone is a
POSIX TZ string, and the abbreviations of that string are the local zone's.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN, CLEARED_VARIABLES, HttpServer, requires_tool, run_tool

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


def rss_of(dates):
    items = "".join(ITEM.format(title="t%d" % i, date=date) for i, date in enumerate(dates))
    return ('<?xml version="1.0"?>\n<rss version="2.0"><channel><title>T</title>\n%s'
            "</channel></rss>\n" % items).encode("utf-8")


@requires_tool
class ZoneAbbreviationTest(unittest.TestCase):
    def run_with(self, env):
        with tempfile.TemporaryDirectory() as out, HttpServer() as server:
            server.serve("/o/r/releases.atom", rss_of([date for date, _ in DATES]))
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


# (date as the feed writes it, the time shown with TZ=CST-8, with
# TZ=EST5EDT,M3.2.0,M11.1.0, and with a malformed TZ string, which is UTC)
LOCAL_DATES = (
    ("Mon, 15 Jan 2024 08:30:00 CST", "2024-01-15 08:30:00", "2024-01-15 16:30:00",
     "2024-01-15 16:30:00"),
    ("Mon, 15 Jul 2024 08:30:00 EDT", "2024-07-15 16:30:00", "2024-07-15 20:30:00",
     "2024-07-15 16:30:00"),
    ("Mon, 15 Jan 2024 08:30:00 EST", "2024-01-15 21:30:00", "2024-01-15 21:30:00",
     "2024-01-15 21:30:00"),
    ("Mon, 15 Jul 2024 08:30:00 EST", "2024-07-15 21:30:00", "2024-07-15 21:30:00",
     "2024-07-15 21:30:00"),
)


def can_mount_etc():
    """Whether this process may mount over /etc in a mount namespace of its own."""
    if shutil.which("unshare") is None:
        return False
    done = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs tmpfs /etc"],
                          capture_output=True, stdin=subprocess.DEVNULL)
    return done.returncode == 0


@requires_tool
class LocalTzStringTest(unittest.TestCase):
    def run_with(self, env):
        feed = rss_of([date for date, *_ in LOCAL_DATES])
        with tempfile.TemporaryDirectory() as out, HttpServer() as server:
            server.serve("/o/r/releases.atom", feed)
            status, stdout, stderr = run_tool(
                ["-u", server.url("/o/r"), "-r", "-n", str(len(LOCAL_DATES)), "-o", out],
                env=env)
            self.assertEqual((status, stderr), (0, b""))
        return [line.split("：", 1)[1] for line in stdout.decode("utf-8").split("\n")
                if line.startswith("发布时间：")]

    def test_the_abbreviations_of_the_string_are_the_local_zones(self):
        with tempfile.TemporaryDirectory() as no_zones:
            for tz, column in (("CST-8", 1), ("EST5EDT,M3.2.0,M11.1.0", 2),
                               ("CST-8X", 3), ("UTC", 3)):
                expected = [row[column] for row in LOCAL_DATES]
                for tzdir in (None, no_zones):  # a desktop, and a router without a database
                    env = {"TZ": tz}
                    if tzdir:
                        env["TZDIR"] = tzdir
                    with self.subTest(tz=tz, tzdir=tzdir):
                        self.assertEqual(self.run_with(env), expected)

    def test_without_tz_the_string_comes_from_etc_tz(self):
        if not can_mount_etc():
            self.skipTest("needs a mount namespace (root) to set up its own /etc")
        new_york = "/usr/share/zoneinfo/America/New_York"
        cases = [("CST-8\n", None, 1), ("EST5EDT,M3.2.0,M11.1.0\n", None, 2),
                 ("CST-8X\n", None, 3), (None, None, 3)]
        if os.path.isfile(new_york):
            cases.append(("CST-8\n", new_york, 2))  # /etc/localtime comes first
        for tz_line, localtime, column in cases:
            with self.subTest(etc_tz=tz_line, localtime=localtime):
                self.assertEqual(self.run_with_etc(tz_line, localtime),
                                 [row[column] for row in LOCAL_DATES])

    def run_with_etc(self, tz_line, localtime):
        """Runs the tool without TZ, in a mount namespace whose /etc is empty but for the
        line `tz_line` in /etc/TZ and a copy of `localtime` as /etc/localtime (each only when
        given)."""
        feed = rss_of([date for date, *_ in LOCAL_DATES])
        with tempfile.TemporaryDirectory() as out, HttpServer() as server:
            server.serve("/o/r/releases.atom", feed)
            setup = 'mount -t tmpfs tmpfs /etc'
            if tz_line is not None:
                setup += ' && printf %s "$ETC_TZ" > /etc/TZ'
            if localtime is not None:
                setup += ' && cat "$ETC_LOCALTIME" > /etc/localtime'
            environment = {k: v for k, v in os.environ.items()
                           if k not in CLEARED_VARIABLES and k != "TZ"}
            environment.update(ETC_TZ=tz_line or "", ETC_LOCALTIME=localtime or "")
            done = subprocess.run(
                ["unshare", "-m", "sh", "-c", setup + ' && exec "$@"', "sh", BIN,
                 "-u", server.url("/o/r"), "-r", "-n", str(len(LOCAL_DATES)), "-o", out],
                capture_output=True, env=environment, timeout=60, stdin=subprocess.DEVNULL)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
        return [line.split("：", 1)[1] for line in done.stdout.decode("utf-8").split("\n")
                if line.startswith("发布时间：")]

    def test_a_zone_name_reads_as_before(self):
        self.assertEqual(self.run_with({"TZ": "Asia/Shanghai"}),
                         [row[1] for row in LOCAL_DATES])
        self.assertEqual(self.run_with({"TZ": "America/New_York"}),
                         [row[2] for row in LOCAL_DATES])


if __name__ == "__main__":
    unittest.main()
