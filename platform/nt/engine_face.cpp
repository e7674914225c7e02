// The stand-in engine's built-in font face: a handful of Latin capitals, the
// half-width katakana A, a few kanji and hiragana, and the punctuation a
// vertical font treats apart (long vowel mark, ideographic comma and full
// stop, corner bracket), as simple outlines with lines and Bezier curves.
// Outer contours run clockwise and holes counter-clockwise (y up), so the
// nonzero rule leaves the holes open.
#include "platform/nt/engine_face.h"

namespace {

const SHORT s_box[] = {GM,  50, 0,  GL,  50, 700, GL,  550, 700, GL,  550, 0,  GZ, GM,
                       100, 50, GL, 500, 50, GL,  500, 650, GL,  100, 650, GZ, GE};
const SHORT s_space[] = {GE};
const SHORT s_A[] = {GM, 20,  0,   GL, 260, 700, GL, 340, 700, GL,  580, 0,   GL,  480, 0,   GL,  420, 180,
                     GL, 180, 180, GL, 120, 0,   GZ, GM,  210, 270, GL,  390, 270, GL,  300, 540, GZ,  GE};
const SHORT s_C[] = {GM,  559, 569, GL,  488, 498, GC,  406, 581, 274, 581, 192, 498, GC,  109, 416, 109, 284,
                     192, 202, GC,  274, 119, 406, 119, 488, 202, GL,  559, 131, GC,  438, 10,  242, 10,  121,
                     131, GC,  0,   252, 0,   448, 121, 569, GC,  242, 690, 438, 690, 559, 569, GZ,  GE};
const SHORT s_E[] = {GM,  80,  0,  GL,  80,  700, GL,  540, 700, GL,  540, 610, GL,  180, 610, GL,  180, 400, GL,
                     500, 400, GL, 500, 310, GL,  180, 310, GL,  180, 90,  GL,  540, 90,  GL,  540, 0,   GZ,  GE};
const SHORT s_H[] = {GM,  80,  0,  GL,  80, 700, GL,  180, 700, GL,  180, 400, GL,  470, 400, GL,  470, 700, GL,
                     570, 700, GL, 570, 0,  GL,  470, 0,   GL,  470, 310, GL,  180, 310, GL,  180, 0,   GZ,  GE};
const SHORT s_I[] = {GM, 100, 0, GL, 100, 700, GL, 200, 700, GL, 200, 0, GZ, GE};
const SHORT s_L[] = {GM, 80, 0, GL, 80, 700, GL, 180, 700, GL, 180, 90, GL, 520, 90, GL, 520, 0, GZ, GE};
const SHORT s_O[] = {GM,  50,  350, GC,  50,  543, 184, 700, 350, 700, GC,  516, 700, 650, 543, 650, 350,
                     GC,  650, 157, 516, 0,   350, 0,   GC,  184, 0,   50,  157, 50,  350, GZ,  GM,  150,
                     350, GC,  150, 212, 240, 100, 350, 100, GC,  460, 100, 550, 212, 550, 350, GC,  550,
                     488, 460, 600, 350, 600, GC,  240, 600, 150, 488, 150, 350, GZ,  GE};
const SHORT s_T[] = {GM,  250, 0,  GL,  250, 610, GL,  30,  610, GL,  30, 700, GL,
                     570, 700, GL, 570, 610, GL,  350, 610, GL,  350, 0,  GZ,  GE};
const SHORT s_X[] = {GM,  20,  0,  GL,  240, 350, GL,  20, 700, GL,  130, 700, GL,  300, 430, GL,  470, 700, GL,
                     580, 700, GL, 360, 350, GL,  580, 0,  GL,  470, 0,   GL,  300, 270, GL,  130, 0,   GZ,  GE};
// Half-width katakana A: a bar with a slanted end, and a stem.
const SHORT s_kanaA[] = {GM,  40, 620, GL,  40, 700, GL,  460, 700, GL,  380, 520, GL,  300, 520, GL, 350,
                         620, GZ, GM,  200, 0,  GL,  180, 450, GL,  260, 450, GL,  280, 0,   GZ,  GE};
// A kanji of two bars, a framed box and two stems.
const SHORT s_kanjiA[] = {GM, 80,  640, GL, 80,  720, GL,  920, 720, GL,  920, 640, GZ,  GM, 40,  0,
                          GL, 40,  80,  GL, 960, 80,  GL,  960, 0,   GZ,  GM,  160, 200, GL, 160, 560,
                          GL, 840, 560, GL, 840, 200, GZ,  GM,  240, 280, GL,  760, 280, GL, 760, 480,
                          GL, 240, 480, GZ, GM,  370, 80,  GL,  370, 640, GL,  440, 640, GL, 440, 80,
                          GZ, GM,  560, 80, GL,  560, 640, GL,  630, 640, GL,  630, 80,  GZ, GE};
// The kanji "sun": a frame with two openings.
const SHORT s_sun[] = {GM,  200, -40, GL,  200, 760, GL, 800, 760, GL, 800, -40, GZ, GM,  280, 40, GL,  720, 40, GL,
                       720, 320, GL,  280, 320, GZ,  GM, 280, 400, GL, 720, 400, GL, 720, 680, GL, 280, 680, GZ, GE};
// Hiragana A: a bar, a stem and a ring.
const SHORT s_hiraA[] = {GM,  150, 560, GL,  150, 630, GL,  800, 630, GL,  800, 560, GZ,  GM,  400, 0,   GL,  380, 760,
                         GL,  460, 760, GL,  480, 0,   GZ,  GM,  310, 230, GC,  310, 357, 413, 460, 540, 460, GC,  667,
                         460, 770, 357, 770, 230, GC,  770, 103, 667, 0,   540, 0,   GC,  413, 0,   310, 103, 310, 230,
                         GZ,  GM,  380, 230, GC,  380, 142, 452, 70,  540, 70,  GC,  628, 70,  700, 142, 700, 230, GC,
                         700, 318, 628, 390, 540, 390, GC,  452, 390, 380, 318, 380, 230, GZ,  GE};
const SHORT s_longVowel[] = {GM, 100, 320, GL, 100, 400, GL, 900, 400, GL, 900, 320, GZ, GE};
const SHORT s_comma[] = {GM, 150, 160, GL, 190, 210, GC,  240, 170, 300, 100, 330, 30,
                         GL, 270, 0,   GC, 250, 60,  200, 120, 150, 160, GZ,  GE};
const SHORT s_stop[] = {GM,  120, 110, GC,  120, 165, 165, 210, 220, 210, GC,  275, 210, 320, 165, 320, 110,
                        GC,  320, 55,  275, 10,  220, 10,  GC,  165, 10,  120, 55,  120, 110, GZ,  GM,  165,
                        110, GC,  165, 80,  190, 55,  220, 55,  GC,  250, 55,  275, 80,  275, 110, GC,  275,
                        140, 250, 165, 220, 165, GC,  190, 165, 165, 140, 165, 110, GZ,  GE};
const SHORT s_bracket[] = {GM, 300, 100, GL, 300, 760, GL, 700, 760, GL, 700, 690, GL, 380, 690, GL, 380, 100, GZ, GE};

}  // namespace

const KVFACEGLYPH g_aFaceGlyphs[] = {
    {0, 600, s_box},
    {u' ', 300, s_space},
    {u'A', 600, s_A},
    {u'C', 650, s_C},
    {u'E', 600, s_E},
    {u'H', 650, s_H},
    {u'I', 300, s_I},
    {u'L', 550, s_L},
    {u'O', 700, s_O},
    {u'T', 600, s_T},
    {u'X', 600, s_X},
    {u'\xFF71', 500, s_kanaA},       // half-width katakana A (Shift-JIS 0xB1)
    {u'\x4E9C', 1000, s_kanjiA},     // Shift-JIS 0x889F
    {u'\x65E5', 1000, s_sun},        // Shift-JIS 0x93FA
    {u'\x3042', 1000, s_hiraA},      // Shift-JIS 0x82A0
    {u'\x30FC', 1000, s_longVowel},  // Shift-JIS 0x815B
    {u'\x3001', 1000, s_comma},      // Shift-JIS 0x8141
    {u'\x3002', 1000, s_stop},       // Shift-JIS 0x8142
    {u'\x300C', 1000, s_bracket},    // Shift-JIS 0x8175
};

const ULONG g_cFaceGlyphs = sizeof g_aFaceGlyphs / sizeof g_aFaceGlyphs[0];
