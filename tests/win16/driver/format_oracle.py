#!/usr/bin/env python3
# Independent oracle of the 16-bit command formatter's conversions: reads
# lines "CONVERSION VALUE" and prints the text each makes. %c, %d and %f take
# the low 16 bits of the value as a signed number, %D and %F 32 bits, %x the
# value as unsigned 32 bits; %f and %F print thousandths.
import sys


def signed(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >> (bits - 1) else v


def fixed(v):
    sign = '-' if v < 0 else ''
    m = abs(v)
    frac = '%03d' % (m % 1000)
    frac = frac.rstrip('0')
    return sign + str(m // 1000) + ('.' + frac if frac else '')


def convert(conv, v):
    if conv == 'c':
        return chr(v & 0xFF)
    if conv == 'd':
        return str(signed(v, 16))
    if conv == 'D':
        return str(signed(v, 32))
    if conv == 'f':
        return fixed(signed(v, 16))
    if conv == 'F':
        return fixed(signed(v, 32))
    if conv == 'x':
        return '%X' % (v & 0xFFFFFFFF)
    if conv == '%':
        return '%'
    return ''


for line in sys.stdin:
    conv, value = line.split()
    print(convert(conv, int(value)))
