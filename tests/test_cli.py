"""Black-box tests of the repowatch command line; none of them needs the network."""

import os
import subprocess
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()
