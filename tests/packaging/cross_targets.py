"""The router targets of scripts/cross-targets.txt, as the packaging tests read them."""

import os

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(SOURCE, "scripts", "cross-targets.txt")
COLUMNS = ("name", "triple", "cpu", "soft_float", "qemu", "qemu_cpu", "openwrt", "debian",
           "elf", "pie", "strip", "float_check", "processor")


def read_targets(path=TABLE):
    """Every row of the table, in order, as a dict of its columns ("-" stays "-"); a row with
    another number of columns raises ValueError."""
    targets = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if len(words) != len(COLUMNS):
                raise ValueError("%s:%d: %d columns, not %d" % (path, number, len(words), len(COLUMNS)))
            targets.append(dict(zip(COLUMNS, words)))
    return targets


def elf_kind(target):
    """(ELF class, data encoding, machine) as the ELF header holds them: (1, 1, 8) for 32-bit
    little-endian MIPS."""
    bits, data, machine = target["elf"].split("/")
    return ({"32": 1, "64": 2}[bits], {"le": 1, "be": 2}[data], int(machine))
