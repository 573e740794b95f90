#!/usr/bin/env python3
"""Writes seeds/people.seed for fuzz_database: the test fixtures' PEOPLE definition, report
and list view with a small dBASE III table and memo file written from the formats' layouts,
and no index (the module makes it again), joined as w16::fuzz::split_input cuts them."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "tests", "fixtures")


def fixture(name):
    with open(os.path.join(fixtures, name), "rb") as f:
        return f.read()


# The definition's fields in table order: NAME C 20, BORN D 8, AGE N 3, NOTES M 10.
fields = [(b"NAME", b"C", 20, 0), (b"BORN", b"D", 8, 0), (b"AGE", b"N", 3, 0), (b"NOTES", b"M", 10, 0)]
records = [b" Smith               19600101 40         1", b" Adams               19700202 30          "]
record_size = 1 + sum(f[2] for f in fields)
header_size = 32 + 32 * len(fields) + 1
dbf = struct.pack("<BBBBIHH20s", 0x83, 93, 1, 2, len(records), header_size, record_size, b"")
for name, kind, width, decimals in fields:
    dbf += struct.pack("<11sc4sBB14s", name, kind, b"", width, decimals, b"")
dbf += b"\r" + b"".join(records) + b"\x1a"
assert all(len(r) == record_size for r in records)

dbt = struct.pack("<I508s", 2, b"") + (b"A note\r\nsecond line\x1a\x1a").ljust(512, b"\0")

parts = [fixture("people.kdf"), dbf, dbt, b"", b"", fixture("people.rp1"), fixture("people.lv0")]
out = b"".join(struct.pack("<H", len(p)) for p in parts[:-1]) + b"".join(parts)
with open(os.path.join(here, "seeds", "people.seed"), "wb") as f:
    f.write(out)
