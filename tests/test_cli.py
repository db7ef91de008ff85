"""Black-box tests of the repowatch command line; none of them needs the network."""

import os
import subprocess
import tempfile
import unittest

from harness import HttpServer, requires_tool, run_tool

BIN = os.environ.get("REPOWATCH_BIN", "")

HELP = (
    "使用说明：\n"
    "  -u    指定 GitHub 仓库链接（必填项）\n"
    "  -r    解析版本记录 releases.atom\n"
    "  -c    解析提交记录 commits.atom\n"
    "  -all  同时解析 releases.atom 和 commits.atom\n"
    "  -n    指定检查的数量，默认为 1\n"
    "  -o    指定输出文件的目录路径（发布版本为releases.atom 提交记录为commits.atom）\n"
)


def listing(program):
    return (
        "Usage of " + program + ":\n"
        "  -all\n"
        "    \t同时解析 releases.atom 和 commits.atom\n"
        "  -c\t解析提交记录 commits.atom\n"
        "  -n int\n"
        "    \t指定检查的数量 (default 1)\n"
        "  -o string\n"
        "    \t指定输出文件的目录路径（文件夹）\n"
        "  -r\t解析版本记录 releases.atom\n"
        "  -u string\n"
        "    \t指定 GitHub 仓库链接（必填项）\n"
    )


def run(*args, argv0=None, cwd=None):
    """Runs the tool; returns (exit status, stdout text, stderr text)."""
    done = subprocess.run(
        [argv0 or BIN, *args],
        executable=BIN,
        capture_output=True,
        cwd=cwd,
        timeout=60,
    )
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


@unittest.skipUnless(BIN, "REPOWATCH_BIN is not set")
class CommandLineTest(unittest.TestCase):
    def test_no_arguments_prints_help(self):
        self.assertEqual(run(), (0, HELP, ""))

    def test_empty_link_prints_help(self):
        self.assertEqual(run("-u=", "-all"), (0, HELP, ""))
        self.assertEqual(run("link", "-u", "x"), (0, HELP, ""))

    def test_help_request_lists_usage_on_stderr(self):
        for flag in ("-h", "--help", "-help=1"):
            with self.subTest(flag=flag):
                self.assertEqual(run("-u", "L", flag), (0, "", listing(BIN)))

    def test_undefined_flag_is_a_parse_error(self):
        self.assertEqual(
            run("-x"), (2, "", "flag provided but not defined: -x\n" + listing(BIN))
        )

    def test_parse_errors(self):
        cases = [
            (["-u"], "flag needs an argument: -u"),
            (["-n", "2147483648"], 'invalid value "2147483648" for flag -n: value out of range'),
            (["-r=yes"], 'invalid boolean value "yes" for -r: parse error'),
            (["---u"], "bad flag syntax: ---u"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", message + "\n" + listing(BIN)))

    def test_listing_names_argument_zero_as_received(self):
        self.assertEqual(run("-h", argv0="some/dir/rw"), (0, "", listing("some/dir/rw")))

    def test_unfetchable_link_reports_and_creates_no_file(self):
        cases = [
            (["-u", "nohost", "-all"], "解析发布版本时出错: nohost/releases.atom "),
            (["-u", "nohost/", "-c"], "解析提交记录时出错: nohost/commits.atom "),
        ]
        for args, prefix in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as out_dir:
                status, out, err = run(*args, "-o", out_dir, cwd=out_dir)
                self.assertEqual(status, 0)
                self.assertEqual(err, "")
                lines = out.splitlines()
                self.assertEqual(len(lines), 2, out)
                # The error alone, then the failure line with the link and the same error.
                self.assertTrue(lines[0], out)
                self.assertEqual(lines[1], prefix + lines[0])
                self.assertEqual(os.listdir(out_dir), [])


# Release notes longer than the console buffer, so the console is written while a report
# file is open.
LONG_NOTES = " ".join(["Second"] * 3000)

RELEASES_FEED = """<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <entry>
    <title>v2.0</title>
    <link rel="alternate" href="http://example.test/o/r/releases/tag/v2.0"/>
    <updated>2024-01-15T10:30:00Z</updated>
    <content type="text">%s</content>
  </entry>
  <entry>
    <title>v1.0</title>
    <link rel="alternate" href="http://example.test/o/r/releases/tag/v1.0"/>
    <published>2024-01-15T23:30:00Z</published>
  </entry>
</feed>
""" % LONG_NOTES

RELEASE_BLOCKS = (
    "发布版本：v2.0\n发布时间：2024-01-15 18:30:00\n发布说明：" + LONG_NOTES + "\n"
    "版本链接：http://example.test/o/r/releases/tag/v2.0\n\n"
    "发布版本：v1.0\n发布时间：2024-01-16 07:30:00\n发布说明：\n"
    "版本链接：http://example.test/o/r/releases/tag/v1.0\n\n"
)


@requires_tool
class RunSequenceOverLoopbackTest(unittest.TestCase):
    """Whole runs against a release feed served on the loopback interface."""

    def test_report_file_holds_only_blocks_when_stdout_is_closed(self):
        with HttpServer() as server, tempfile.TemporaryDirectory() as work:
            link = server.serve("/o/r/releases.atom", RELEASES_FEED)
            done = subprocess.run(
                [BIN, "-u", link, "-n", "5"],
                cwd=work,
                stdin=subprocess.DEVNULL,
                stderr=subprocess.PIPE,
                preexec_fn=lambda: os.close(1),
                timeout=60,
            )
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertEqual(read(work, "releases.atom"), RELEASE_BLOCKS)

    def test_commit_feed_failure_keeps_the_release_report(self):
        with HttpServer() as server, tempfile.TemporaryDirectory() as work:
            link = server.serve("/o/r/releases.atom", RELEASES_FEED)  # no commits.atom: 404
            with open(os.path.join(work, "commits.atom"), "w") as old:
                old.write("old")
            repository = link[: -len("/releases.atom")] + "/"
            status, out, err = run_tool(["-u", repository, "-all"], cwd=work)
            out = out.decode("utf-8")
            self.assertEqual((status, err), (0, b""))
            first_block = RELEASE_BLOCKS[: RELEASE_BLOCKS.index("\n\n") + 2]
            lines = out[len("=== 发布版本信息 ===\n" + first_block):].splitlines()
            self.assertTrue(out.startswith("=== 发布版本信息 ===\n" + first_block), out)
            self.assertEqual(len(lines), 2, out)
            self.assertEqual(lines[1], "解析提交记录时出错: " + link + " " + lines[0])
            self.assertEqual(read(work, "releases.atom"), first_block)
            self.assertEqual(read(work, "commits.atom"), "old")
            self.assertEqual([r.target for r in server.requests],
                             ["/o/r/releases.atom", "/o/r/commits.atom"])


def read(directory, name):
    with open(os.path.join(directory, name), encoding="utf-8") as f:
        return f.read()


if __name__ == "__main__":
    unittest.main()
