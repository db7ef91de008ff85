"""The OpenWrt package around a static file: ./package.sh ipk ARCH FILE builds it twice, the
test unpacks it with ar and tar and checks every member, owner, time and control field, that
the file inside is FILE byte for byte, and that both builds gave the same bytes.

Usage: python3 tests/packaging/ipk_test.py [FILE [ARCH]] [unittest options]
  FILE  the static executable (default build-mipsel/repowatch, from ./cross.sh mipsel)
  ARCH  OpenWrt's architecture name for it (default mipsel_24kc)
"""

import gzip
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cross_targets import read_targets, elf_kind  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FILE = os.path.join(SOURCE, "build-mipsel", "repowatch")
ARCH = "mipsel_24kc"
EPOCH = 1700000000

# OpenWrt architecture -> (ELF class, data encoding, machine) of the files it runs.
ELF_KINDS = {t["openwrt"]: elf_kind(t) for t in read_targets()}
CONTROL_FIELDS = ["Package", "Version", "Depends", "License", "Architecture",
                  "Installed-Size", "Maintainer", "Description"]


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(repowatch VERSION ([0-9.]+)", f.read(), re.M).group(1)


def elf_kind(data):
    """(class, data encoding, machine, has an interpreter) of an ELF image, or None."""
    if data[:4] != b"\x7fELF":
        return None
    cls, encoding = data[4], data[5]
    order = "<" if encoding == 1 else ">"
    machine = struct.unpack_from(order + "H", data, 18)[0]
    if cls == 1:
        phoff, = struct.unpack_from(order + "I", data, 28)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 42)
    else:
        phoff, = struct.unpack_from(order + "Q", data, 32)
        phentsize, phnum = struct.unpack_from(order + "HH", data, 54)
    types = [struct.unpack_from(order + "I", data, phoff + i * phentsize)[0] for i in range(phnum)]
    return cls, encoding, machine, 3 in types  # PT_INTERP


def ar_members(data):
    """The members of an ar archive: (name, mtime, uid, gid, mode, bytes), in order."""
    assert data[:8] == b"!<arch>\n", data[:8]
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60].decode("ascii")
        assert header[58:60] == "`\n", header
        size = int(header[48:58])
        members.append((header[0:16].rstrip(" "), int(header[16:28]), int(header[28:34]),
                        int(header[34:40]), header[40:48].rstrip(" "),
                        data[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


def run_package(arch, file, out, epoch=EPOCH):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    return subprocess.run([os.path.join(SOURCE, "package.sh"), "ipk", arch, file, "--out", out],
                          capture_output=True, env=env, stdin=subprocess.DEVNULL)


class IpkPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(FILE):
            raise AssertionError("%s is missing (./cross.sh builds it)" % FILE)
        with open(FILE, "rb") as f:
            cls.file_bytes = f.read()
        cls.tmp = tempfile.mkdtemp(prefix="repowatch-ipk-")
        cls.ipks = []
        for run in ("first", "second"):
            done = run_package(ARCH, FILE, os.path.join(cls.tmp, run))
            if done.returncode != 0:
                shutil.rmtree(cls.tmp)
                raise AssertionError("package.sh ipk failed:\n" + done.stderr.decode())
            cls.ipks.append(done.stdout.decode().strip().splitlines()[-1])
        with open(cls.ipks[0], "rb") as f:
            cls.ipk = f.read()
        # Unpacked with the tools, as on a router.
        cls.unpacked = os.path.join(cls.tmp, "unpacked")
        os.mkdir(cls.unpacked)
        subprocess.run(["ar", "x", cls.ipks[0]], cwd=cls.unpacked, check=True)
        for part in ("control", "data"):
            os.mkdir(os.path.join(cls.unpacked, part))
            subprocess.run(["tar", "-xzf", "../%s.tar.gz" % part],
                           cwd=os.path.join(cls.unpacked, part), check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def member(self, name):
        return {m[0]: m[5] for m in ar_members(self.ipk)}[name]

    def tar_entries(self, name):
        data = self.member(name)
        # gzip: no file name, no time (bytes 4 to 7), so the bytes do not depend on either.
        self.assertEqual(data[:3], b"\x1f\x8b\x08")
        self.assertEqual(data[3] & 0x08, 0, "gzip header holds a file name")
        self.assertEqual(data[4:8], b"\0\0\0\0", "gzip header holds a time")
        with tarfile.open(fileobj=io.BytesIO(gzip.decompress(data))) as archive:
            return [(e.name, e.type, e.mode, e.uid, e.gid, e.uname, e.gname, e.mtime,
                     archive.extractfile(e).read() if e.isfile() else None) for e in archive]

    def test_the_file_is_a_static_executable_for_the_architecture(self):
        kind = elf_kind(self.file_bytes)
        self.assertIsNotNone(kind, "not an ELF file")
        self.assertEqual(kind[:3], ELF_KINDS[ARCH])
        self.assertFalse(kind[3], "the file loads an interpreter")

    def test_two_builds_give_the_same_bytes(self):
        with open(self.ipks[1], "rb") as f:
            self.assertEqual(f.read(), self.ipk)
        self.assertEqual(os.path.basename(self.ipks[0]),
                         "repowatch_%s_%s.ipk" % (project_version(), ARCH))

    def test_ar_members(self):
        members = ar_members(self.ipk)
        self.assertEqual([m[0] for m in members], ["debian-binary", "control.tar.gz", "data.tar.gz"])
        for name, mtime, uid, gid, mode, data in members:
            self.assertEqual((mtime, uid, gid, mode), (EPOCH, 0, 0, "100644"), name)
            with open(os.path.join(self.unpacked, name), "rb") as f:
                self.assertEqual(f.read(), data, name + " as ar unpacked it")
        self.assertEqual(self.member("debian-binary"), b"2.0\n")

    def test_control_archive(self):
        entries = self.tar_entries("control.tar.gz")
        self.assertEqual([(e[0], e[1], e[2]) for e in entries],
                         [(".", tarfile.DIRTYPE, 0o755), ("./control", tarfile.REGTYPE, 0o644)])
        for entry in entries:
            self.assertEqual(entry[3:8], (0, 0, "", "", EPOCH), entry[0])
        control = entries[1][8].decode("utf-8")
        with open(os.path.join(self.unpacked, "control", "control"), encoding="utf-8") as f:
            self.assertEqual(f.read(), control)
        self.assertTrue(control.endswith("\n"))
        fields, order = {}, []
        for line in control.splitlines():
            if line.startswith(" "):
                fields[order[-1]] += "\n" + line
            else:
                name, _, value = line.partition(": ")
                order.append(name)
                fields[name] = value
        self.assertEqual(order, CONTROL_FIELDS)
        self.assertEqual(fields["Package"], "repowatch")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Depends"], "ca-bundle")
        self.assertRegex(fields["License"], r"^\S+$")
        self.assertEqual(fields["Architecture"], ARCH)
        self.assertEqual(fields["Installed-Size"], str(len(self.file_bytes)))
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        self.assertRegex(fields["Description"], r"^\S[^\n]*(\n \S[^\n]*)+$")

    def test_data_archive_holds_the_file_unchanged(self):
        entries = self.tar_entries("data.tar.gz")
        self.assertEqual([(e[0], e[1], e[2]) for e in entries],
                         [(".", tarfile.DIRTYPE, 0o755), ("./usr", tarfile.DIRTYPE, 0o755),
                          ("./usr/bin", tarfile.DIRTYPE, 0o755),
                          ("./usr/bin/repowatch", tarfile.REGTYPE, 0o755)])
        for entry in entries:
            self.assertEqual(entry[3:8], (0, 0, "", "", EPOCH), entry[0])
        self.assertTrue(entries[3][8] == self.file_bytes, "the packed file differs from " + FILE)
        with open(os.path.join(self.unpacked, "data", "usr", "bin", "repowatch"), "rb") as f:
            self.assertTrue(f.read() == self.file_bytes, "the file tar unpacked differs")

    def test_refused_inputs(self):
        kind = ELF_KINDS[ARCH]
        other = next(a for a, k in ELF_KINDS.items() if k != kind)
        text = os.path.join(self.tmp, "notes.txt")
        with open(text, "w") as f:
            f.write("not a program\n")
        dynamic = os.path.realpath(sys.executable)  # a dynamic executable of this machine
        cases = [
            (FILE, "mipsel", 'unknown architecture "mipsel"'),
            (FILE, other, "not for %s" % other),
            (text, ARCH, "not an ELF file"),
            (dynamic, ARCH, "not a static executable"),
            (os.path.join(self.tmp, "missing"), ARCH, "no such file"),
        ]
        for file, arch, message in cases:
            with self.subTest(file=file, arch=arch):
                out = os.path.join(self.tmp, "refused")
                done = run_package(arch, file, out)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")
                self.assertFalse(os.path.isdir(out) and os.listdir(out), "a package was left")

    def test_time_comes_from_source_date_epoch(self):
        out = os.path.join(self.tmp, "later")
        done = run_package(ARCH, FILE, out, epoch=EPOCH + 86400)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        with open(done.stdout.decode().strip(), "rb") as f:
            later = f.read()
        self.assertEqual({m[1] for m in ar_members(later)}, {EPOCH + 86400})
        self.assertEqual([m[5] for m in ar_members(later)][0], b"2.0\n")
        self.assertNotEqual(later, self.ipk)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments and not arguments[0].startswith("-"):
        FILE = os.path.abspath(arguments.pop(0))
        if arguments and not arguments[0].startswith("-"):
            ARCH = arguments.pop(0)
    if ARCH not in ELF_KINDS:
        sys.exit("unknown architecture %r (%s)" % (ARCH, ", ".join(ELF_KINDS)))
    unittest.main(argv=[sys.argv[0]] + arguments)
