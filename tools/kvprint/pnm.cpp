// The image files of kvprint's image command: binary PNM (P4 one-bit, P5
// grey, P6 colour, at most 255 levels), read whole within a size limit and
// parsed within its bytes into bitmap rows of the engine's pitch, top row
// first: one bit (1 = black) for P4, one byte for P5, blue, green, red for P6.
#include <cctype>
#include <fstream>
#include <iterator>

#include "tools/kvprint/kvprint.h"

namespace {

// Reads the next header number after whitespace and comments; FALSE at the end or for a non-number.
BOOL HeaderNumber(const std::string& f, size_t* pat, long max, long* pv)
{
    size_t i = *pat;
    for (;;) {
        while (i < f.size() && std::isspace((unsigned char)f[i])) i++;
        if (i < f.size() && f[i] == '#') {
            while (i < f.size() && f[i] != '\n' && f[i] != '\r') i++;
            continue;
        }
        break;
    }
    long v = 0;
    size_t start = i;
    while (i < f.size() && std::isdigit((unsigned char)f[i]) && v <= max) v = v * 10 + (f[i++] - '0');
    if (i == start || v > max) return FALSE;
    *pv = v;
    *pat = i;
    return TRUE;
}

}  // namespace

BOOL ReadImagePnm(const std::string& path, KVPRINT_IMAGE* pimg, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot be read";
        return FALSE;
    }
    std::string f;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        f.append(buf, (size_t)in.gcount());
        if (f.size() > KVPRINT_IMAGE_MAX_BYTES) {
            *why = "is larger than " + std::to_string(KVPRINT_IMAGE_MAX_BYTES) + " bytes";
            return FALSE;
        }
    }
    if (f.size() < 2 || f[0] != 'P' || (f[1] != '4' && f[1] != '5' && f[1] != '6')) {
        *why = "is no binary PNM image (P4, P5 or P6)";
        return FALSE;
    }
    int kind = f[1] - '0';
    size_t at = 2;
    long cx, cy, maxval = 1;
    if (!HeaderNumber(f, &at, KVPRINT_IMAGE_MAX_SIDE, &cx) || !HeaderNumber(f, &at, KVPRINT_IMAGE_MAX_SIDE, &cy) ||
        cx < 1 || cy < 1 || (kind != 4 && !HeaderNumber(f, &at, 65535, &maxval))) {
        *why = "has a bad header (width and height 1 to " + std::to_string(KVPRINT_IMAGE_MAX_SIDE) + ")";
        return FALSE;
    }
    if (maxval < 1 || maxval > 255) {
        *why = "has a maximum value outside 1 to 255";
        return FALSE;
    }
    if (at >= f.size() || !std::isspace((unsigned char)f[at])) {
        *why = "has no whitespace before its pixels";
        return FALSE;
    }
    at++;
    size_t inRow = kind == 4 ? (size_t)(cx + 7) / 8 : kind == 5 ? (size_t)cx : (size_t)cx * 3;
    if ((f.size() - at) / inRow < (size_t)cy) {
        *why = "holds fewer pixels than its header says";
        return FALSE;
    }
    pimg->format = kind == 4 ? BMF_1BPP : kind == 5 ? BMF_8BPP : BMF_24BPP;
    pimg->cx = cx;
    pimg->cy = cy;
    size_t pitch = (size_t)KvEngBitmapPitch(pimg->format, cx);
    pimg->rows.assign(pitch * (size_t)cy, '\0');
    for (long y = 0; y < cy; y++) {
        const char* src = &f[at + inRow * (size_t)y];
        char* dst = &pimg->rows[pitch * (size_t)y];
        for (size_t i = 0; i < inRow; i++) {
            unsigned v = (unsigned char)src[i];
            if (kind != 4 && maxval != 255) v = v > (unsigned)maxval ? 255 : v * 255 / (unsigned)maxval;
            dst[kind == 6 ? i / 3 * 3 + 2 - i % 3 : i] = (char)v;  // P6 red, green, blue into blue, green, red
        }
        if (kind == 4 && cx % 8) dst[inRow - 1] = (char)(dst[inRow - 1] & (0xFF << (8 - cx % 8)));
    }
    return TRUE;
}
