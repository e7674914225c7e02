// Test-side KVA decoder: reads nibbles high first, codes by their leading
// bits (1: 1-8; 00: 9-64, run 0 or the row end; 010: 65-576; 0110: 577-4672;
// 0111: a 16-bit length).
#include "back_kvadecode.h"

namespace {

struct NibbleReader {
    const uint8_t* code;
    size_t cb;
    size_t nibble;  // position in nibbles
};

bool Next(NibbleReader* r, unsigned* v)
{
    size_t byte = r->nibble / 2;
    if (byte >= r->cb) return false;
    *v = (r->nibble & 1) ? (r->code[byte] & 0xF) : (r->code[byte] >> 4);
    r->nibble++;
    return true;
}

// Reads n more nibbles behind first into one value.
bool More(NibbleReader* r, unsigned first, int n, unsigned* v)
{
    *v = first;
    for (int k = 0; k < n; k++) {
        unsigned x;
        if (!Next(r, &x)) return false;
        *v = (*v << 4) | x;
    }
    return true;
}

}  // namespace

bool KvaDecodeRow(const uint8_t* code, size_t cbCode, size_t* pos, size_t cjRow, std::vector<uint8_t>* row)
{
    row->assign(cjRow, 0);
    NibbleReader r = {code, cbCode, *pos * 2};
    size_t bits = cjRow * 8, x = 0;
    int colour = 0;
    for (;;) {
        size_t start = r.nibble;
        unsigned n, v;
        if (!Next(&r, &n)) return false;
        long run;
        if (n & 0x8) {
            run = (long)(n & 7) + 1;
        } else if ((n & 0xC) == 0) {
            if (!More(&r, n, 1, &v)) return false;
            if (v == 0) {
                // The end: the byte 0x00, or a pending nibble's completion and then 0x00.
                if (start & 1) {
                    unsigned rest;
                    if (!Next(&r, &rest) || rest != 0) return false;
                }
                break;
            }
            if (v == 7)
                run = 0;
            else if (v >= 8)
                run = (long)v + 1;
            else
                return false;
        } else if ((n & 0xE) == 0x4) {
            if (!More(&r, n, 2, &v)) return false;
            run = (long)(v & 0x1FF) + 65;
        } else if (n == 0x6) {
            if (!More(&r, n, 3, &v)) return false;
            run = (long)(v & 0xFFF) + 577;
        } else {
            if (!More(&r, n, 4, &v)) return false;
            run = (long)(v & 0xFFFF);
        }
        if (x + (size_t)run > bits) return false;
        if (colour)
            for (long k = 0; k < run; k++, x++) (*row)[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        else
            x += (size_t)run;
        colour = !colour;
    }
    if (colour)
        for (; x < bits; x++) (*row)[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    *pos = r.nibble / 2;
    return true;
}
