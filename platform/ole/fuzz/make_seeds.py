#!/usr/bin/env python3
# Writes the seeds of fuzz_ole_messages: conversation message bodies and an object record
# as OLECLI and OLESVR write them, laid out by hand from the layouts in ole_wire.h and ole.h.
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")

# A metafile of a header and its end record only, and one that draws (the metafile
# target's seed, after its leading choice byte).
WMF = struct.pack("<HHHIHIH", 1, 9, 0x300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../gdi/fuzz/seeds/shapes.wmf"), "rb") as f:
    SHAPES = f.read()[1:]
NATIVE = b"KVCH" + bytes(range(60))


def name(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def block(fmt, fname, data, picture=None):
    out = struct.pack("<HH", fmt, len(fname)) + fname.encode()
    if picture:
        out += b"\x01" + struct.pack("<hhh", *picture)
    else:
        out += b"\x00"
    return out + struct.pack("<I", len(data)) + data


def body(kind, call, op, target, numbers, names, data):
    out = struct.pack("<BIBI", kind, call, op, target) + struct.pack("<4i", *numbers)
    out += bytes([len(names)]) + b"".join(name(n) for n in names)
    return out + bytes([len(data)]) + b"".join(data)


def u32_text(s):
    b = s if isinstance(s, bytes) else s.encode()
    return struct.pack("<I", len(b)) + b


def record():
    fields = struct.pack("<I", 2)  # embedded
    fields += u32_text("KVChart") + u32_text("") + u32_text("") + u32_text(NATIVE)
    fields += struct.pack("<II", 1, 0) + u32_text("")
    fields += struct.pack("<I", 1) + struct.pack("<iii", 8, 2540, 1270) + u32_text(WMF)
    return struct.pack("<II", 0x00014F4C, len(fields)) + fields


seeds = {
    "open_document": body(1, 1, 1, 0, [3, 0, 0, 0], ["KVChart", "C:\\SALES.CHT", ""], []),
    "get_data": body(1, 7, 3, 2, [0, 0, 0, 0], [], [block(0, "Native", b"")]),
    "data_reply": body(2, 7, 3, 2, [0, 0, 0, 0], [],
                       [block(0, "Native", NATIVE), block(3, "", WMF, (8, 2540, -1270))]),
    "changed_picture": body(3, 0, 64, 5, [0, 0, 0, 0], [], [block(3, "", SHAPES, (8, 2000, 1000))]),
    "renamed": body(3, 0, 64, 5, [3, 0, 0, 0], ["C:\\NEW.CHT"], [block(0, "ObjectLink", b"KVChart\0C:\\NEW.CHT\0\0\0")]),
    "record": record(),
}
os.makedirs(here, exist_ok=True)
for file, data in seeds.items():
    with open(os.path.join(here, file), "wb") as f:
        f.write(data)
