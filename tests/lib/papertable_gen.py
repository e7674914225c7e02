#!/usr/bin/env python3
"""Second derivation of the paper form table, kept apart from the library's
builder: prints one CSV line per row (name,width,length,left,top,right,bottom,key
in hex) in table order."""

PAPERS = [  # code, name, width, length
    (262, "ISO A4 210 x 297 mm", 2100, 2970),
    (261, "ISO A3 297 x 420 mm", 2970, 4200),
    (260, "ISO A2 420 x 594 mm", 4200, 5940),
    (259, "ISO A1 594 x 841 mm", 5940, 8410),
    (258, "ISO A0 841 x 1189 mm", 8410, 11890),
    (267, "ISO B5 182 x 257 mm", 1820, 2570),
    (266, "ISO B4 257 x 364 mm", 2570, 3640),
    (265, "ISO B3 364 x 515 mm", 3640, 5150),
    (264, "ISO B2 515 x 728 mm", 5150, 7280),
    (263, "ISO B1 728 x 1030 mm", 7280, 10300),
    (272, "DIN A4 240 x 330 mm", 2400, 3300),
    (271, "DIN A3 330 x 450 mm", 3300, 4500),
    (270, "DIN A2 450 x 625 mm", 4500, 6250),
    (269, "DIN A1 625 x 880 mm", 6250, 8800),
    (268, "DIN A0 880 x 1230 mm", 8800, 12300),
    (278, "ANSI A 9 x 12 in", 2286, 3048),
    (277, "ANSI B 12 x 18 in", 3048, 4572),
    (276, "ANSI C 18 x 24 in", 4572, 6096),
    (275, "ANSI D 24 x 36 in", 6096, 9144),
    (274, "ANSI E 36 x 48 in", 9144, 12192),
    (273, "ANSI 30/42 30 x 42 in", 7620, 10668),
    (279, "Free Size", 0, 0),
    (256, "User Size 1", 0, 0),
]

CLASSES = """
0x0040 0 0 0 0
0x0090 125 70 125 230
0x0110 50 50 50 50
0x0020 50 70 50 230
0x0200 0 0 0 0
0x0210 70 70 70 70
0x5000 150 150 150 350
0x6000 50 50 50 350
0x9000 150 150 150 150
0xA000 50 50 50 50
0x5400 125 300 125 50
0x6400 66 300 66 50
0x9400 125 260 125 50
0xA400 66 260 66 50
0x5800 59 159 59 209
0x6800 59 59 59 209
0x9800 59 150 59 50
0xA800 59 50 59 50
0x5001 150 170 150 170
0x6001 150 170 150 170
0x9001 150 190 150 170
0xA001 150 100 150 100
0x5082 150 300 150 550
0x6082 50 300 50 550
0x5102 150 300 150 500
0x6102 150 300 150 350
0x9082 150 300 150 50
0xA082 50 300 50 50
0x9102 150 50 150 50
0xA102 50 50 50 50
0x4014 150 300 150 460
0x4024 150 300 150 300
0x4044 50 50 50 460
0x8014 150 300 150 0
0x8024 150 300 150 0
0x8044 50 50 50 0
0x0048 0 0 0 0
0x0018 10 50 10 50
0x0028 80 50 10 50
"""

SEVEN_ROW = {0x0200, 0x0210, 0x0048, 0x0018, 0x0028}
WITH_B5 = {0x0040, 0x0110}
SMALL_PAPERS = {"ISO A4 210 x 297 mm", "ISO A3 297 x 420 mm", "ISO A2 420 x 594 mm",
                "ISO A1 594 x 841 mm", "ISO A0 841 x 1189 mm", "Free Size", "User Size 1"}

# Larger margins by paper name prefix.
BIG_0090 = {"ISO A0", "ISO A1", "ISO B1", "ISO B2", "DIN A0", "DIN A1", "ANSI E", "ANSI 30/42"}
BIG_0020 = BIG_0090 | {"ANSI D"}


def margins(cls, base, name):
    prefix = " ".join(name.split()[:2])
    if cls == 0x0090:
        if prefix in BIG_0090:
            return (125, 120, 125, 270)
        if prefix == "ANSI D":
            return (125, 70, 125, 270)
    if cls == 0x0020 and prefix in BIG_0020:
        return (50, 70, 50, 250)
    return base


def carries(cls, name):
    if cls in SEVEN_ROW:
        return name in SMALL_PAPERS
    if cls in WITH_B5:
        return not name.startswith("ANSI 30/42")
    return not name.startswith("ISO B5")


def main():
    classes = []
    for line in CLASSES.split("\n"):
        if line.strip():
            f = line.split()
            classes.append((int(f[0], 16), tuple(int(x) for x in f[1:])))
    for code, name, w, l in PAPERS:
        for cls, base in classes:
            if not carries(cls, name):
                continue
            m = margins(cls, base, name)
            if name == "Free Size":
                rect = (0, 0, 0, 0)
            elif name == "User Size 1":
                rect = m
            else:
                rect = (m[0], l - m[1], w - m[2], m[3])
            print("%s,%d,%d,%d,%d,%d,%d,%08X" % ((name, w, l) + rect + ((cls << 16) | code,)))


if __name__ == "__main__":
    main()
