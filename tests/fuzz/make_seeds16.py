#!/usr/bin/env python3
# Writes the seed corpora of the 16-bit fuzz targets: stored device modes of
# the 16-bit layout (valid, one byte short, another model's, row 63) with and
# without an application record, and user hatching files.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def record(model=b'Korvanta Plotter', row=0, size=3216):
    r = bytearray(3216)
    r[0:len(model)] = model
    struct.pack_into('<HHHHI', r, 32, 0x0400, 0x070C, 148, 3068, 0x0C0F)
    struct.pack_into('<hhhh', r, 44, 2, 262, 2970, 2100)
    struct.pack_into('<h', r, 58, 254)
    r[148:148 + len(model)] = model
    struct.pack_into('<HH', r, 180, row, 100)
    struct.pack_into('<iiii', r, 1804, 125, 1970, 2845, 170)
    struct.pack_into('<H', r, 1838, 20)
    return bytes(r[:size])


def app(fields, orientation=1, paper=9, width=0, length=0, copies=1, dpi=254, size=148):
    a = bytearray(148)
    a[0:16] = b'Korvanta Plotter'
    struct.pack_into('<HHHHI', a, 32, 0x0400, 0x070C, size, 0, fields)
    struct.pack_into('<hhhh', a, 44, orientation, paper, length, width)
    struct.pack_into('<h', a, 54, copies)
    struct.pack_into('<hh', a, 58, dpi, 2)
    return bytes(a[:max(size, 38)])


def stored(value, application=b''):
    return struct.pack('<H', len(value)) + value + application


def hatch(count=1, width=16, height=16, header=b'KORVANTA USER HATCHING VER 1.00', records=None, cut=0):
    h = bytearray(64)
    h[0:len(header)] = header
    struct.pack_into('<hhh', h, 48, count, width, height)
    body = bytearray()
    for i in range(records if records is not None else count):
        head = bytearray(32)
        struct.pack_into('<hBB', head, 0, i % 7, i & 1, (i >> 1) & 1)
        struct.pack_into('<II', head, 16, 0x000000FF, 0x00FF0000)
        body += head + bytes([0xAA, 0x55] * 16)
    out = bytes(h + body)
    return out[:len(out) - cut] if cut else out


def write(target, name, data):
    d = os.path.join(here, 'corpus', target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


write('fuzz_win16_devmode', 'valid_stored', stored(record()))
write('fuzz_win16_devmode', 'short_3215', stored(record(size=3215)))
write('fuzz_win16_devmode', 'other_model', stored(record(b'Korvanta Spindrel', 1)))
write('fuzz_win16_devmode', 'row_63', stored(record(row=63)))
write('fuzz_win16_devmode', 'nothing_stored', stored(b''))
write('fuzz_win16_devmode', 'app_a4_portrait', stored(record(), app(0x0403, paper=9)))
write('fuzz_win16_devmode', 'app_free_size', stored(record(), app(0x000E, paper=279, width=30000, length=30000)))
write('fuzz_win16_devmode', 'app_short_public', stored(b'', app(0x0D0F, size=46)))
write('fuzz_win16_hatch', 'one_record', hatch())
write('fuzz_win16_hatch', 'thirty_two', hatch(32))
write('fuzz_win16_hatch', 'count_33', hatch(33, records=33))
write('fuzz_win16_hatch', 'cut_in_record', hatch(3, cut=10))
write('fuzz_win16_hatch', 'lower_case', hatch(header=b'korvanta user hatching ver 1.00'))
write('fuzz_win16_hatch', 'size_8', hatch(width=8, height=8))
