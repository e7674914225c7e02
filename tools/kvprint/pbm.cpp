// Pattern files of the job language: 8 x 8 one-bit PBM images, binary (P4)
// or plain (P1). The file is read whole, up to a size limit, and parsed only
// within the bytes it holds.
#include <fstream>

#include "tools/kvprint/kvprint.h"

#define PBM_DIM_LIMIT 99999  // a width or height above this is reported as too large

namespace {

struct PbmText {
    const std::string& b;
    size_t at;
};

BOOL PbmSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips white space and comments ("#" to the end of the line).
void SkipHeaderSpace(PbmText& t)
{
    while (t.at < t.b.size()) {
        if (PbmSpace(t.b[t.at])) {
            t.at++;
        } else if (t.b[t.at] == '#') {
            while (t.at < t.b.size() && t.b[t.at] != '\n' && t.b[t.at] != '\r') t.at++;
        } else {
            break;
        }
    }
}

// One decimal header number; FALSE when there is none. Values above the limit read as the limit + 1.
BOOL HeaderNumber(PbmText& t, long* pv)
{
    SkipHeaderSpace(t);
    size_t first = t.at;
    long v = 0;
    while (t.at < t.b.size() && t.b[t.at] >= '0' && t.b[t.at] <= '9') {
        if (v <= PBM_DIM_LIMIT) v = v * 10 + (t.b[t.at] - '0');
        t.at++;
    }
    if (t.at == first) return FALSE;
    *pv = v > PBM_DIM_LIMIT ? PBM_DIM_LIMIT + 1 : v;
    return TRUE;
}

std::string DimText(long v)
{
    return v > PBM_DIM_LIMIT ? "more than " + std::to_string(PBM_DIM_LIMIT) : std::to_string(v);
}

}  // namespace

BOOL ReadPatternPbm(const std::string& path, BYTE rows[KVPRINT_PATTERN_SIZE], std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = path + " cannot be read";
        return FALSE;
    }
    std::string b(KVPRINT_PBM_MAX_BYTES + 1, '\0');
    in.read(&b[0], (std::streamsize)b.size());
    b.resize((size_t)in.gcount());
    if (b.size() > KVPRINT_PBM_MAX_BYTES) {
        *why = path + " is larger than " + std::to_string(KVPRINT_PBM_MAX_BYTES) + " bytes";
        return FALSE;
    }
    if (b.size() < 2 || b[0] != 'P' || (b[1] != '1' && b[1] != '4')) {
        *why = path + " is not a one-bit PBM (it must begin with P1 or P4)";
        return FALSE;
    }
    BOOL bPlain = b[1] == '1';
    PbmText t{b, 2};
    long cx = 0, cy = 0;
    if (!HeaderNumber(t, &cx) || !HeaderNumber(t, &cy)) {
        *why = path + " has no width and height after " + b.substr(0, 2);
        return FALSE;
    }
    if (cx != KVPRINT_PATTERN_SIZE || cy != KVPRINT_PATTERN_SIZE) {
        *why = path + " is " + DimText(cx) + " x " + DimText(cy) + " dots, not 8 x 8";
        return FALSE;
    }
    // A binary header ends in exactly one white-space character; plain pixels
    // may be spaced and commented freely.
    if (!bPlain) {
        if (t.at >= b.size() || !PbmSpace(b[t.at])) {
            *why = path + (t.at >= b.size() ? " ends before its pixels" : " has no white space after its height");
            return FALSE;
        }
        t.at++;
    }
    for (int y = 0; y < KVPRINT_PATTERN_SIZE; y++) {
        if (!bPlain) {
            if (t.at >= b.size()) {
                *why = path + " ends in pixel row " + std::to_string(y + 1) + " of 8";
                return FALSE;
            }
            rows[y] = (BYTE)b[t.at++];
            continue;
        }
        BYTE row = 0;
        for (int x = 0; x < KVPRINT_PATTERN_SIZE; x++) {
            SkipHeaderSpace(t);
            if (t.at >= b.size()) {
                *why = path + " ends in pixel row " + std::to_string(y + 1) + " of 8";
                return FALSE;
            }
            char c = b[t.at++];
            if (c != '0' && c != '1') {
                *why = path + " has a pixel that is neither 0 nor 1 in row " + std::to_string(y + 1);
                return FALSE;
            }
            if (c == '1') row |= (BYTE)(0x80 >> x);
        }
        rows[y] = row;
    }
    return TRUE;
}
