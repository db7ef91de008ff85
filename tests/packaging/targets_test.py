"""The router targets are one table, scripts/cross-targets.txt: the README's two target
tables must list the same targets, in the same order, with the names the table gives, and
the table itself must be consistent.

Usage: python3 tests/packaging/targets_test.py -v
"""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cross_targets import SOURCE, read_targets, elf_kind  # noqa: E402


def readme_table(after):
    """The rows of the first Markdown table after the line that starts with `after`, each a
    list of its cells with the backquotes removed."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(after))
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("|"):
            rows.append([cell.strip().replace("`", "") for cell in line.strip("|").split("|")])
        elif rows:
            break
    return rows[2:]  # without the header and its rule


class TargetTableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.targets = read_targets()

    def test_readme_lists_the_openwrt_packages_of_every_target(self):
        rows = readme_table("### OpenWrt package")
        expected = [[t["openwrt"], "./cross.sh " + t["name"], "build-%s/repowatch" % t["name"]]
                    for t in self.targets]
        self.assertEqual(rows, expected)

    def test_readme_lists_every_cross_build(self):
        rows = readme_table("## Building for a router")
        self.assertEqual(rows[-1][0], "./cross.sh all")
        builds = rows[:-1]
        self.assertEqual([row[0] for row in builds],
                         ["./cross.sh " + t["name"] for t in self.targets])
        for row, target in zip(builds, self.targets):
            self.assertEqual("soft float" in row[1], target["soft_float"] == "1", row)

    def test_every_row_is_consistent(self):
        names = [t["name"] for t in self.targets]
        for column in ("name", "openwrt", "debian", "elf"):
            values = [t[column] for t in self.targets]
            self.assertEqual(len(set(values)), len(values), "%s repeats: %s" % (column, values))
        self.assertIn("mipsel", names)
        for t in self.targets:
            with self.subTest(target=t["name"]):
                self.assertIn(t["soft_float"], ("0", "1"))
                self.assertIn(t["pie"], ("0", "1"))
                elf_kind(t)  # well formed
                self.assertRegex(t["triple"], r"^[a-z0-9_]+-linux-musl")
                # A CPU without FPU needs a check that the file holds no FPU instruction.
                if t["soft_float"] == "1":
                    self.assertNotEqual(t["float_check"], "-")
                    self.assertIn("soft_float", t["cpu"])
                if t["float_check"] != "-":
                    self.assertTrue(os.access(os.path.join(SOURCE, "scripts", t["float_check"]),
                                              os.X_OK), t["float_check"])
                if t["qemu"] == "-":
                    self.assertEqual(t["qemu_cpu"], "-", "a qemu CPU without a qemu")

    def test_shell_reader_agrees_with_this_reader(self):
        # scripts/cross-targets.sh, which cross.sh, cross-libs.sh and package.sh source.
        script = ('source scripts/cross-targets.sh; for t in "${cross_targets[@]}"; do '
                  'cross_target "$t"; echo "$target_name $zig_target $zig_cpu $soft_float '
                  '$openwrt_arch $debian_arch $elf_signature $pie $strip_tool ${float_check##*/} '
                  '$processor ${qemu[*]}"; done; cross_target nope || echo refused; '
                  'cross_target_where openwrt mips_24kc && echo "$target_name"')
        done = subprocess.run(["bash", "-c", script], cwd=SOURCE, capture_output=True, check=True)
        expected = []
        for t in self.targets:
            qemu = [] if t["qemu"] == "-" else [t["qemu"]]
            if t["qemu_cpu"] != "-":
                qemu += ["-cpu", t["qemu_cpu"]]
            check = "" if t["float_check"] == "-" else t["float_check"]
            expected.append(" ".join([t["name"], t["triple"], t["cpu"], t["soft_float"],
                                      t["openwrt"], t["debian"], t["elf"], t["pie"], t["strip"], check,
                                      t["processor"]] + qemu))
        expected += ["refused", "mips"]
        self.assertEqual([re.sub(" +", " ", line).strip()
                          for line in done.stdout.decode().splitlines()],
                         [re.sub(" +", " ", line).strip() for line in expected])


if __name__ == "__main__":
    unittest.main()
