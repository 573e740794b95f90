#!/usr/bin/env python3
"""Writes the Corrabel and QZB:Tessaly test documents, built from the two formats' byte
layouts, into the folder given: whole documents, and damaged and truncated ones.

Corrabel: 0xFE 0x42, a 358-byte format block, nine 38-byte font records (point size at 2,
face name at 10), then paragraphs ended by LF.
QZB:Tessaly: a 512-byte header (words: left margin at 0, right at 2, top at 22, bottom at
24, version at 400; "VOLTIKDOC3" at 9), then lines ended by CR."""
import os
import struct
import sys

LF, CR = b"\n", b"\r"


def format_block(left=10, right=75, top=5, bottom=100, indent=5, right_indent=3, tabs=(5, 10, 15)):
    block = bytearray(358)
    block[0], block[1], block[2], block[3] = left, right, top, bottom
    block[6], block[9] = indent, right_indent
    block[12] = len(tabs) & 0xFF
    for i, column in enumerate(tabs):
        block[13 + i] = column
    return bytes(block)


def font_record(size, face):
    record = bytearray(38)
    record[2] = size
    name = face if isinstance(face, bytes) else face.encode("latin-1")
    record[10:10 + len(name)] = name[:28]
    return bytes(record)


FACES = [(12, "Orvane"), (10, "Ambrin"), (14, "orvane"), (9, "Calbrisk"), (11, "Fenwit"),
         (8, "Tamsor"), (16, "Relwyn Tor"), (12, "Lindquist Mono"), (20, "")]


def font_block(faces=FACES):
    return b"".join(font_record(size, face) for size, face in faces)


def corrabel(body=b"", block=None, fonts=None):
    return b"\xFE\x42" + (block or format_block()) + (fonts or font_block()) + body


def corrabel_documents():
    body = b"".join([
        b"Plain text" + LF,
        b"\xF0\x11\x64" + b"Justified" + LF,
        b"\xF0\x04\xC1" + b"Ind\xB3bold\xB4ital\xB1plain\xC2big" + LF,
        b"x" * 600 + LF,
        b"\x0C" + b"After" + LF,
        b"\xF2" + b"Dropped marker" + LF,
        b"\xF1" + format_block(tabs=(20,)) + b"New tabs" + LF,
        b"\xF0\x03" + b"x\xB8y\xC9z" + LF,
        b"\xFC",
        b"never read" + LF,
    ])
    nameless = list(FACES)
    nameless[0] = (12, b"A" * 28)
    return {
        "corrabel_document.bin": corrabel(body),
        "corrabel_bad_magic.bin": b"\xFE\x43" + format_block() + font_block(),
        "corrabel_empty.bin": b"",
        "corrabel_short_format.bin": b"\xFE\x42" + format_block()[:100],
        "corrabel_short_fonts.bin": b"\xFE\x42" + format_block() + font_block()[:50],
        "corrabel_many_tabs.bin": corrabel(block=format_block(tabs=[(i % 200) + 1 for i in range(200)])),
        "corrabel_extreme_margins.bin": corrabel(block=format_block(left=230, right=90, top=250, bottom=120)),
        "corrabel_face_without_nul.bin": corrabel(fonts=font_block(nameless)),
        "corrabel_cut_format_block.bin": corrabel(b"First" + LF + b"\xF1" + format_block(tabs=(4, 9))[:14]),
        "corrabel_no_last_lf.bin": corrabel(b"\xF0\x02" + b"end"),
    }


def tessaly_header(left=10, right=90, top=6, bottom=3, version=4, magic=b"VOLTIKDOC3"):
    header = bytearray(512)
    struct.pack_into("<HH", header, 0, left, right)
    header[9:19] = magic
    struct.pack_into("<HH", header, 22, top, bottom)
    struct.pack_into("<H", header, 400, version)
    return bytes(header)


def attributed(character, attribute, extra=None):
    out = bytes([ord(character) | 0x80, attribute])
    return out + (bytes([extra]) if extra is not None else b"")


def tessaly_documents():
    body = b"".join([
        b"\x80" + b"ab" + CR,
        b"\xC0\x02" + b"cd" + CR,
        b"\x82" + attributed("x", 3) + attributed("y", 2) + b"z" + CR,
        b"\x80" + attributed("q", 0x40, 0x06) + CR,
        b"\xCC" + b"\x01\x02\x03" + b"dropped" + CR,
        b"\xE8" + b"\x01\x02\x03" + b"page" + CR,
        b"\x00" + b"plain\x01" + CR,
        b"\x80" + b"last",
    ])
    return {
        "tessaly_document.bin": tessaly_header() + body,
        "tessaly_version_3.bin": tessaly_header(version=3) + b"\x80ab" + CR,
        "tessaly_bad_magic.bin": tessaly_header(magic=b"VOLTIKDOC2") + b"\x80ab" + CR,
        "tessaly_short_header.bin": tessaly_header()[:300],
        "tessaly_header_without_gap.bin": tessaly_header()[:505],
        "tessaly_dropped_line_at_end.bin": tessaly_header() + b"\xCC" + b"abc",
        "tessaly_end_marker.bin": tessaly_header() + b"\x0E" + b"\x80never" + CR,
        "tessaly_margin_overflow.bin": tessaly_header(left=1000, right=0, top=60000, bottom=65535),
        "tessaly_flags_at_end.bin": tessaly_header() + b"\xC0",
    }


def main():
    """make_legacy_fixtures.py FOLDER, or --seeds FOLDER for the fuzz targets' corpora
    (FOLDER/corrabel and FOLDER/tessaly)."""
    seeds = sys.argv[1] == "--seeds"
    folder = sys.argv[2] if seeds else sys.argv[1]
    for kind, documents in (("corrabel", corrabel_documents()), ("tessaly", tessaly_documents())):
        target = os.path.join(folder, kind) if seeds else folder
        os.makedirs(target, exist_ok=True)
        for name, data in documents.items():
            with open(os.path.join(target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
