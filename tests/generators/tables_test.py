"""The generated tables are what their generators make of the inputs in data/: each
generator, run with its default inputs, writes the committed files byte for byte."""

import difflib
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# (generator, folder of its committed output, the files it writes, whether -o names the
# folder rather than the one file)
GENERATORS = (
    ("scripts/gen_encoding_tables.py", "feed/xml/encoding",
     ("tables.h", "label_table.cpp", "single_byte_tables.cpp", "multi_byte_tables.cpp"), True),
    ("scripts/gen_html_entities.py", "feed/text", ("html_entities.cpp",), False),
    ("scripts/gen_builtin_zones.py", "feed/date", ("builtin_zones.cpp",), False),
)


class GeneratedTablesTest(unittest.TestCase):
    def test_regenerating_gives_the_committed_files(self):
        for script, folder, names, to_folder in GENERATORS:
            with self.subTest(script=script), tempfile.TemporaryDirectory() as out:
                target = out if to_folder else os.path.join(out, names[0])
                done = subprocess.run([sys.executable, os.path.join(ROOT, script), "-o", target],
                                      capture_output=True, cwd=out, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertEqual(sorted(os.listdir(out)), sorted(names))
                for name in names:
                    with open(os.path.join(out, name), "rb") as f:
                        made = f.read()
                    with open(os.path.join(ROOT, folder, name), "rb") as f:
                        committed = f.read()
                    if made != committed:
                        diff = difflib.unified_diff(
                            committed.decode("utf-8", "replace").splitlines(),
                            made.decode("utf-8", "replace").splitlines(),
                            os.path.join(folder, name), "regenerated", lineterm="", n=1)
                        self.fail("%s differs from what %s writes:\n%s"
                                  % (os.path.join(folder, name), script,
                                     "\n".join(list(diff)[:40])))


if __name__ == "__main__":
    unittest.main()
