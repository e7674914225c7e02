#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/.

Each seed is the target's input: its leading control bytes (see the comment at
the top of the target's source) followed by the bytes the reader takes. Run it
again after changing an input layout; the files it writes are kept in the tree.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SETTING_FILE = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU"


def wide(s):
    return s.encode("utf-16-le")


def put(buf, off, data):
    buf[off:off + len(data)] = data


# ---- settings records ----------------------------------------------------

def record(size=220, extra=4464, model=0, fields=0x00010D0F, paper=262, copies=2, quality=600,
           icc=None, print_quality=0, user_paper=None):
    """A DEVMODE of the given public size with a private part of extra bytes."""
    specVersion = {188: 0x0320, 212: 0x0400, 220: 0x0401}.get(size, 0x0401)
    pub = bytearray(max(size, 76))
    put(pub, 0, wide("Plotter 1"))
    struct.pack_into("<HHHHI", pub, 64, specVersion, 0x070C, size, extra, fields)
    if size >= 94:
        # orientation, paper, length, width, scale, copies, source, quality, colour
        struct.pack_into("<hhhhhhhhh", pub, 76, 1, paper, 2970, 2100, 100, copies, 7, quality, 2)
    if size >= 102 + 64:
        put(pub, 102, wide("ISO A4"))
    priv = bytearray(extra)
    if extra >= 4464:
        put(priv, 0, b"KORVANTA")
        put(priv, 8, wide("Korvanta Plotter"))
        struct.pack_into("<I", priv, 292 - 220, model)
        struct.pack_into("<HH", priv, 308 - 220, 100, 1)  # Scale, DefaultPen
        struct.pack_into("<H", priv, 1914 - 220, print_quality)
        if icc:
            put(priv, 3452 - 220, wide(icc))
        if user_paper is not None:
            put(priv, 2636 - 220, wide("User Size 1"))
            struct.pack_into("<ii", priv, 2636 - 220 + 64, *user_paper)
    return bytes(pub[:size]) + bytes(priv)


def devmode_seed(row, mode, flags, fail, cb_out, out_size, out_extra, rec):
    return struct.pack("<BBBBHHH", row, mode, flags, fail, cb_out, out_size, out_extra) + rec


def devmode_seeds():
    return {
        "whole_row0": devmode_seed(0, 0, 0x04, 0, 4684, 220, 4464, record()),
        "setting_file_row44": devmode_seed(44, 0, 0x05, 0, 4684, 220, 4464,
                                           record(model=44, icc=SETTING_FILE, print_quality=1)),
        "setting_file_row53": devmode_seed(53, 0, 0x05, 0, 4684, 220, 4464,
                                           record(model=53, icc=SETTING_FILE, print_quality=2)),
        "public_188_to_351": devmode_seed(0, 1, 0x00, 0, 188, 188, 0, record(188, 0)),
        "public_212_user_paper": devmode_seed(0, 0, 0x04, 0, 4676, 212, 4464,
                                              record(212, 4464, paper=280, user_paper=(3000, 4000))),
        "header_only_default_mode": devmode_seed(3, 2, 0x00, 0, 4684, 220, 4464, record(72, 0, fields=0)),
        "merge_out_of_memory": devmode_seed(0, 3, 0x04, 1, 4684, 220, 4464, record()),
    }


# ---- printer properties --------------------------------------------------

def props(version=0x070C, name=b"Korvanta Plotter", size=36):
    r = bytearray(size)
    struct.pack_into("<HH", r, 0, version, 36)
    put(r, 4, name[:size - 4])
    return bytes(r)


def printerprops_seeds():
    return {
        "stored_record": bytes([0, 0]) + props(),
        "old_version": bytes([0, 0]) + props(version=0x0600),
        "unterminated_name": bytes([0, 0]) + props(name=b"X" * 40),
        "declared_larger": bytes([1, 0]) + struct.pack("<I", 64) + props(),
        "declared_too_large": bytes([1, 0]) + struct.pack("<I", 4097) + props(size=4097),
        "short_size_value": bytes([2, 0, 2, 4]) + b"\x24\x00" + props(),
        "no_size": bytes([3, 0]) + props(),
        "out_of_memory": bytes([0x08, 1]) + props(),
    }


# ---- print setting files -------------------------------------------------

def setting_file(text, q=1, maker=b"Korvanta", model=b"WZ2275", at=400):
    f = bytearray(at)
    put(f, 0, maker[:16])
    put(f, 16, model[:16])
    struct.pack_into("<I", f, 120 + 40 * q, at)
    return bytes(f) + text


def solvane_seed(quality, method, fail, content):
    return struct.pack("<HHB", quality, method, fail) + content


def solvane_seeds():
    return {
        "resolution_600": solvane_seed(1, 0, 0, setting_file(b"@PJL SET RESOLUTION=600\r\n")),
        "resolution_300_spaced": solvane_seed(2, 0, 0, setting_file(b"@PJL SET RESOLUTION= 3 00\r\n", q=2)),
        "long_key": solvane_seed(1, 0, 0, setting_file(b"@" + b"K" * 300 + b"=1\r\n@PJL SET RESOLUTION=600\r\n")),
        "other_model": solvane_seed(1, 0, 0, setting_file(b"@PJL SET RESOLUTION=600\r\n", model=b"WZ9999")),
        "record_word_at_end": solvane_seed(0, 0, 0, bytes(40) + b"@PJL SET RESOLUTION=300\r\n" + bytes(55) +
                                           struct.pack("<I", 40)),
        "print_method_1": solvane_seed(1, 1, 0, b"Korvanta"),
        "read_fails": solvane_seed(1, 0, 2, setting_file(b"@PJL SET RESOLUTION=600\r\n")),
        "empty": solvane_seed(1, 0, 0, b""),
    }


# ---- data-file names -----------------------------------------------------

def pathpolicy_seeds():
    names = {
        "driver_dir_file": "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\STM.TBU",
        "color_dir_file": "c:/windows/SYSTEM32/spool/drivers/COLOR//sub/profile.icm",
        "parent_step": "C:\\WINDOWS\\system32\\spool\\drivers\\color\\..\\w32x86\\x.tbu",
        "unc": "\\\\host\\share\\spool\\drivers\\color\\x.icm",
        "device_prefix": "\\\\?\\C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm",
        "device_name": "C:\\WINDOWS\\system32\\spool\\drivers\\color\\com1.icm",
        "stream": "C:\\WINDOWS\\system32\\spool\\drivers\\color\\x.icm:s",
        "outside": "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86x\\a.tbu",
    }
    return {k: struct.pack("<H", 0) + wide(v) + b"\0\0" for k, v in names.items()}


# ---- formatting and conversions ------------------------------------------

def format_seeds():
    def s(text):
        return bytes([len(text)]) + text

    def vsprintf(fmt, cb, args):
        return bytes([0, fmt]) + struct.pack("<h", cb) + args

    return {
        "text_arg": vsprintf(0, 64, s(b"Plotter")),
        "two_numbers": vsprintf(1, 16, struct.pack("<ii", -2147483648, 40000)),
        "pjl_line": vsprintf(3, 12, s(b"RESOLUTION") + s(b"600")),
        "hex_bytes": vsprintf(6, 8, struct.pack("<II", 0x1F, 0xABCDEF)),
        "no_room": vsprintf(2, 0, struct.pack("<ii", 1, 2)),
        "to_wide_1252": bytes([1, 0]) + struct.pack("<H", 8) + "Größe Ä".encode("cp1252"),
        "to_wide_932": bytes([1, 1]) + struct.pack("<H", 4) + "用紙サイズｱ".encode("cp932") + b"\x81",
        "to_ansi_1252": bytes([2, 0]) + struct.pack("<H", 6) + wide("Größe€\u4e00"),
        "to_ansi_932": bytes([2, 1]) + struct.pack("<H", 5) + wide("用紙サイズ") + b"\x00\xd8",
    }


# ---- user hatching files -------------------------------------------------

HATCH_TEXT = b"KORVANTA USER HATCHING VER 1.00"


def hatch_record(style, any_color=0, keep_color=0, color=(0x11, 0x22, 0x33), new_color=(0xAA, 0xBB, 0xCC),
                 fill=0x5A):
    """One 64-byte record: style, colour switches, colours as red, green, blue, then 32 pattern bytes."""
    r = bytearray(64)
    struct.pack_into("<hBB", r, 0, style, any_color, keep_color)
    put(r, 16, bytes(color))
    put(r, 20, bytes(new_color))
    put(r, 32, bytes([fill]) * 32)
    return bytes(r)


def hatch_file(records, count=None, width=16, height=16, text=HATCH_TEXT):
    head = bytearray(64)
    put(head, 0, text[:48])
    struct.pack_into("<hhh", head, 48, len(records) if count is None else count, width, height)
    return bytes(head) + b"".join(records)


def hatchfile_seeds():
    one = [hatch_record(2)]
    many = [hatch_record(i % 8 - 1, any_color=i & 1, keep_color=(i >> 1) & 1,
                         color=(i, 0x22, 0x33), fill=i) for i in range(32)]
    return {
        "one_record": hatch_file(one),
        "thirty_two_records": hatch_file(many),
        "lower_case_header": hatch_file([hatch_record(0, any_color=1)], text=HATCH_TEXT.lower()),
        "other_header": hatch_file(one, text=b"KORVANTA USER HATCHING VER 1.01"),
        "unterminated_header": hatch_file(one, text=b"K" * 48),
        "count_33": hatch_file(many + [hatch_record(0)], count=33),
        "count_beyond_records": hatch_file(one, count=2),
        "pattern_8_by_8": hatch_file(one, width=8, height=8),
        "cut_in_record": hatch_file(one + [hatch_record(3)])[:-1],
        "header_only": hatch_file([], count=1)[:63],
    }


# ---- print setting files and ICC profiles (raster engine) ----------------

def lut16(grid, value=lambda i, j, k: (i, j, k), entries=512):
    """An mft2 table of 3 inputs and 3 outputs: identity tables, the grid from value(i, j, k)."""
    t = bytearray(b"mft2" + bytes(4))
    t += struct.pack(">BBBB", 3, 3, grid, 0)
    t += struct.pack(">9i", 65536, 0, 0, 0, 65536, 0, 0, 0, 65536)
    t += struct.pack(">HH", entries, entries)
    ramp = [round(i * 65535 / (entries - 1)) for i in range(entries)]
    t += struct.pack(">%dH" % entries, *ramp) * 3
    step = 65535 / (grid - 1)
    for i in range(grid):
        for j in range(grid):
            for k in range(grid):
                t += struct.pack(">HHH", *[round(v * step) % 65536 for v in value(i, j, k)])
    t += struct.pack(">%dH" % entries, *ramp) * 3
    return bytes(t)


def icc_profile(tables, intent=0):
    """A v2 'prtr' profile (RGB, Lab) whose B2A0.. tags hold the tables given."""
    count = len(tables)
    at = 128 + 4 + 12 * count
    tags, data = b"", b""
    for n, t in enumerate(tables):
        tags += b"B2A%d" % n + struct.pack(">II", at + len(data), len(t))
        data += t + bytes(-len(t) % 4)
    size = at + len(data)
    head = bytearray(128)
    struct.pack_into(">I", head, 0, size)
    put(head, 8, struct.pack(">I", 0x02100000))
    put(head, 12, b"prtrRGB Lab ")
    put(head, 36, b"acsp")
    struct.pack_into(">I", head, 64, intent)
    return bytes(head) + struct.pack(">I", count) + tags + data


def tbu(blocks, iccs):
    """A family-15 file: quality q from 1 with its print-mode block and embedded profile (b"" for none)."""
    f = bytearray(1024)
    put(f, 0, b"Korvanta")
    put(f, 16, b"WM1064")
    for q, (block, icc) in enumerate(zip(blocks, iccs), 1):
        for off, data in ((120 + 40 * q, block), (120 + 40 * q + 36, icc)):
            if data:
                f += bytes(-len(f) % 4)
                struct.pack_into("<I", f, off, len(f))
                f += data
    return bytes(f) + bytes(4)


def plot_block(passes, direction, name, value):
    return (bytes(4) + struct.pack("<H%dHH" % len(passes), len(passes), *passes, direction) +
            name.ljust(8, b"\0")[:8] + struct.pack("<H", value))


def wz3(slots):
    """A family-19 file: {(ink, quality, base): data} for the pointer arrays at 160, 172, 196, 212."""
    f = bytearray(1024)
    put(f, 0, b"Korvanta")
    put(f, 16, b"WZ2275")
    for ink in {k[0] for k in slots}:
        struct.pack_into("<I", f, 96 + 148 * ink, 1)
    for (ink, q, base), data in slots.items():
        f += bytes(-len(f) % 4)
        struct.pack_into("<I", f, (37 * ink + q) * 4 + base, len(f))
        f += data
    return bytes(f) + bytes(4)


def printset_seed(family, quality, ink, method, pass_, content):
    sel = {15: 0, 16: 1, 19: 2}[family]
    return struct.pack("<BHHHH", sel, quality, ink, method, pass_) + content


def printset_seeds():
    text = b"@PJL SET RESOLUTION=600\r\n@PJL PRINTMODE FORMAT:BINARY SIZE= 24\r\n"
    small = icc_profile([lut16(2), lut16(3)])
    tone = bytes(b for i in range(256) for b in (255 - i, 0))
    fine = plot_block([2, 4, 8], 1, b"FINE", 5)
    return {
        "tbu_block_and_profile": printset_seed(15, 1, 0, 0, 0, tbu([text + bytes(range(24))], [small])),
        "tbu_two_qualities": printset_seed(15, 2, 0, 0, 0,
                                           tbu([text + bytes(24), b"@PJL PRINTMODE FORMAT:BINARY SIZE=  16\r\n" +
                                                bytes(16)], [b"", small])),
        "tbu_lower_case_key": printset_seed(15, 1, 0, 0, 0,
                                            tbu([b"@pjl printmode format:binary size=16\r\n" + bytes(16)], [b""])),
        "wz3_plot_modes": printset_seed(19, 1, 0, 0, 1, wz3({(0, 1, 160): fine, (0, 1, 196): plot_block(
            [6], 0, b"SUPERFINE", 9), (0, 1, 212): tone, (0, 1, 172): small})),
        "wz3_mono_second_ink": printset_seed(19, 2, 1, 1, 3, wz3({(1, 2, 196): fine, (1, 2, 212): tone})),
        "plain_profile": printset_seed(16, 0, 0, 0, 0, small),
        "empty": printset_seed(15, 1, 0, 0, 0, b""),
    }


def icc_seeds():
    affine = lambda i, j, k: (i, j / 2 + i / 4, 4 - k)
    return {
        "affine_grid_5": b"\0" + icc_profile([lut16(5, affine)]),
        "three_intents": b"\0" + icc_profile([lut16(2), lut16(3), lut16(4)], intent=2),
        "monochrome_grid_9": b"\1" + icc_profile([lut16(9)]),
        "whole_tables_grid_3": b"\2" + icc_profile([lut16(3, affine)]),
        "intent_3": b"\0" + icc_profile([lut16(2)], intent=3),
        "tables_of_256": b"\0" + icc_profile([lut16(2, entries=256)]),
    }


TARGETS = {
    "fuzz_devmode": devmode_seeds,
    "fuzz_printerprops": printerprops_seeds,
    "fuzz_solvane": solvane_seeds,
    "fuzz_pathpolicy": pathpolicy_seeds,
    "fuzz_format": format_seeds,
    "fuzz_hatchfile": hatchfile_seeds,
    "fuzz_printset": printset_seeds,
    "fuzz_icc": icc_seeds,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    for target, make in TARGETS.items():
        d = os.path.join(root, target)
        os.makedirs(d, exist_ok=True)
        for name, data in make().items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
