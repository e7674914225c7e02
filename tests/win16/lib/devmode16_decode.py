#!/usr/bin/env python3
# Independent decoder of the 16-bit settings record (3216 bytes, little-endian,
# 2-byte packed), written from the record's field table: reads a record from
# the file named on the command line and prints one "name value" line per
# field, strings as their bytes up to the first zero, arrays element by element.
import struct
import sys

FIELDS = [
    # offset, struct format, name, count
    (0, '32s', 'dmDeviceName', 1),
    (32, 'H', 'dmSpecVersion', 1),
    (34, 'H', 'dmDriverVersion', 1),
    (36, 'H', 'dmSize', 1),
    (38, 'H', 'dmDriverExtra', 1),
    (40, 'I', 'dmFields', 1),
    (44, 'h', 'dmOrientation', 1),
    (46, 'h', 'dmPaperSize', 1),
    (48, 'h', 'dmPaperLength', 1),
    (50, 'h', 'dmPaperWidth', 1),
    (54, 'h', 'dmCopies', 1),
    (58, 'h', 'dmPrintQuality', 1),
    (60, 'h', 'dmColor', 1),
    (148, '32s', 'DeviceName', 1),
    (180, 'H', 'ModelIndex', 1),
    (182, 'H', 'Scale', 1),
    (184, 'I', 'DeviceFamily', 1),
    (188, 'I', 'OptionFlags', 1),
    (192, 'i', 'FeedLength', 1),
    (196, 'H', 'DefaultPen', 1),
    (198, 'H', 'CutterPen', 1),
    (200, 'H', 'PenCount', 1),
    (202, 'IIiiii', 'Pens', 64),
    (1738, 'H', 'LineScaleAuto', 1),
    (1740, 'h', 'LineScale', 4),
    (1748, 'h', 'LineType', 4),
    (1756, 'i', 'ImageableArea', 2),
    (1764, '32s', 'FormName', 1),
    (1796, 'i', 'PaperWidth', 1),
    (1800, 'i', 'PaperLength', 1),
    (1804, 'i', 'PrintableArea', 4),
    (1820, 'H', 'ColorRange', 1),
    (1822, 'H', 'PaperSource', 1),
    (1824, 'H', 'OutputSource', 1),
    (1826, 'H', 'PaperMargin', 1),
    (1828, 'H', 'PrintMethod', 1),
    (1830, 'H', 'PrintQuality', 1),
    (1832, 'H', 'DryTime', 1),
    (1834, 'H', 'Compression', 1),
    (1836, 'H', 'Rotate', 1),
    (1838, 'H', 'TTResolution', 1),
    (1840, 'H', 'DefaultPenWidth', 1),
    (1842, 'H', 'Mirror', 1),
    (1844, 'H', 'DriverUses', 1),
    (1846, 'H', 'RasterUseMem', 1),
    (1848, 'H', 'MediaType', 1),
    (1850, 'H', 'InkType', 1),
    (1852, 'H', 'Brightness', 1),
    (1854, 'H', 'Contrast', 1),
    (1856, 'H', 'Lightness', 1),
    (1858, 'H', 'Saturation', 1),
    (1860, 'H', 'BlackPrint', 1),
    (1862, 'H', 'BlackIntensity', 1),
    (1864, 'B', 'ColorDetail', 84),
    (1948, '260s', 'ColorTableFileName', 1),
    (2208, 'H', 'ColorTableFileSel', 1),
    (2210, 'hII', 'MonoBmpColor', 1),
    (2220, 'I', 'MonoCustColors', 16),
    (2284, 'H', 'FontCode', 1),
    (2286, '32sii', 'UserPaperSize', 11),
    (2726, 'H', 'UserHatching', 1),
    (2728, 'i', 'OffsetPoint', 2),
    (2736, 'H', 'Media_Type', 1),
    (2738, 'H', 'DryingTime', 1),
    (2740, 'H', 'ColorAdjustMode', 1),
    (2742, 'H', 'IccFileSel', 1),
    (2744, '260s', 'IccProfileName', 1),
    (3004, 'H', 'RasterResolution', 1),
    (3006, '64s', 'SolvaneQuality', 1),
    (3070, 'H', 'Dithering', 1),
    (3072, 'H', 'OutputMode', 1),
    (3074, 'H', 'SaveMedia', 1),
    (3076, 'H', 'CutterMode', 1),
    (3078, 'H', 'RegistrationMark', 1),
    (3080, 'I', 'CutLineColor', 1),
    (3084, 'I', 'CutLineCustColors', 16),
    (3148, 'H', 'CutLineType', 1),
    (3150, 'B', 'Reserved', 2),
    (3152, 'h', 'CutLinePitch', 4),
    (3160, 'B', 'Reserved', 8),
    (3168, 'H', 'CutLineWidth', 1),
    (3170, 'H', 'CutLineRange', 1),
    (3172, 'H', 'StepPass', 1),
    (3174, 'H', 'CutLineDraw', 1),
    (3176, 'H', 'CutUser', 1),
    (3178, 'H', 'DottedLine', 1),
    (3180, '32s', 'InkTypeName', 1),
    (3212, 'H', 'PrintPass', 1),
    (3214, 'H', 'AlignRegistrationMark', 1),
]


def text(v):
    if isinstance(v, bytes):
        return v.split(b'\0', 1)[0].decode('latin-1')
    return str(v)


def main():
    data = open(sys.argv[1], 'rb').read()
    if len(data) != 3216:
        print('size', len(data))
        return 1
    for off, fmt, name, count in FIELDS:
        size = struct.calcsize('<' + fmt)
        for i in range(count):
            values = struct.unpack_from('<' + fmt, data, off + i * size)
            print(name, ' '.join(text(v) for v in values))
    return 0


if __name__ == '__main__':
    sys.exit(main())
