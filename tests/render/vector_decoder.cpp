// A decoder of the native binary command form for the tests, written from the
// form's opcode rules: move and draw opcodes carry the byte counts of their
// coordinates, every other command has operands of fixed length, and 0x80
// ends labels, setting lines, areas and clip regions.
#include <cstdio>

#include "tests/render/vector_fixture.h"

namespace {

// Turns a native binary command stream into BinOp records and prints such records as a text
// listing. DecodeBinary walks the bytes with one Reader, whose position is the only link between
// commands: each opcode must consume exactly its operands or the next byte is misread as an
// opcode. Reading past the end doesn't stop at once but clears the Reader's ok flag, which the
// decoding loop tests before it stores a command. BinaryListing relies on the operand counts that
// DecodeBinary stores.
struct Reader {
    const std::string& s;
    size_t i;
    bool ok = true;
    bool More() const { return i < s.size(); }
    int Byte()
    {
        // At the end the position stays put and 0 is returned, so callers can finish a command and
        // test ok once afterwards.
        if (i >= s.size()) {
            ok = false;
            return 0;
        }
        return (unsigned char)s[i++];
    }
    // n bytes, big-endian two's complement.
    long Num(int n)
    {
        // A zero-length coordinate takes no bytes and means 0; the return also keeps the sign
        // shift below from being negative.
        if (n == 0) return 0;
        unsigned long u = 0;
        for (int k = 0; k < n; k++) u = (u << 8) | (unsigned long)Byte();
        unsigned long sign = 1ul << (8 * n - 1);
        long v = (long)u;
        // Subtracts 2 to the power 8n when the top bit is set: the single byte FB is 251, less 256
        // gives -5.
        if (u & sign) v -= (long)(sign << 1);
        return v;
    }
};

}  // namespace

// Appends to ops without clearing it, and on failure leaves the commands decoded before the bad
// one. Empty input succeeds.
bool DecodeBinary(const std::string& s, std::vector<BinOp>* ops, std::string* err)
{
    Reader r{s, 0};
    // Reports the position where reading stopped and returns false, so a caller can return its
    // result directly; err may be null.
    auto fail = [&](const char* what) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s at byte %zu", what, r.i);
        if (err) *err = buf;
        return false;
    };
    while (r.More()) {
        size_t at = r.i;
        int op = r.Byte();
        BinOp o;
        o.op = op;
        if (op >= 0x20 && op <= 0x5F) {
            int base = op >= 0x40 ? 0x40 : 0x20;
            // The opcode's low two bits give the byte count of y and the bits above them that of
            // x: 0x49 is a move with two bytes of x and one of y, so 49 00 C8 FB reads as (200,
            // -5).
            int nx = (op - base) >> 2, ny = (op - base) & 3;
            if (nx > 3 || ny > 3) return fail("bad move/draw opcode");
            o.op = base;
            o.v.push_back(r.Num(nx));
            o.v.push_back(r.Num(ny));
        } else {
            switch (op) {
            case 0x02:
                // Braces evaluate their elements left to right, so the operands are read in stream
                // order.
                o.v = {r.Num(2), r.Num(2)};
                break;
            case 0x03:
                o.v = {r.Num(3)};
                break;
            case 0x04: {
                int kind = r.Byte();
                if (r.Byte() != 0x01) return fail("label without 01");
                int n = kind == 0x0B ? 2 : 1;
                for (int k = 0; k < n; k++) o.v.push_back(r.Byte());
                if (r.Byte() != 0x80) return fail("label without 80");
                break;
            }
            case 0x05:
                o.v = {r.Num(1)};
                break;
            case 0x06:
                o.v = {r.Num(2)};
                break;
            case 0x07:
                // Read as an unsigned byte, unlike the signed Num(1) of 0x05, so values above 127
                // stay positive.
                o.v = {r.Byte()};
                break;
            case 0x08:
                o.v = {r.Num(2)};
                break;
            case 0x09:
            case 0x0A:
                o.v = {r.Num(3), r.Num(3)};
                break;
            case 0x0B:
                // Four plain bytes, then two three-byte numbers: 00 00 01 01 00 08 34 00 0B 9A
                // lists as PAGE0,0,1,1,2100,2970.
                for (int k = 0; k < 4; k++) o.v.push_back(r.Byte());
                o.v.push_back(r.Num(3));
                o.v.push_back(r.Num(3));
                break;
            case 0x0C:
                o.v = {r.Byte()};
                break;
            case 0x0D:
                if (r.Byte() != 0x00) return fail("feed without 00");
                break;
            case 0x12: {
                if (r.Byte() != 0x01) return fail("setting line without 01");
                // An int, so that the comparison with 0x80 also holds where char is signed.
                // Running out of input ends the loop too, and the ok test after the switch reports
                // it.
                int c;
                while ((c = r.Byte()) != 0x80 && r.ok) o.text += (char)c;
                break;
            }
            case 0x6F: {
                int k = r.Byte();
                o.v.push_back(k);
                if (k == 0x30 || k == 0x31) break;
                // Looks two bytes ahead without consuming them, so a 6F with any other second byte
                // is left to the main loop as a command of its own. The groups are flattened into
                // v: 6F 32 6F 42 00 0A 00 00 2D gives 50, 66, 10, 45.
                if (k == 0x32) {
                    // the fill groups: 6F 'B'/'C' spacing(2) angle(3), repeated
                    while (r.More() && (unsigned char)s[r.i] == 0x6F && r.i + 1 < s.size() &&
                           (s[r.i + 1] == 'B' || s[r.i + 1] == 'C')) {
                        r.Byte();
                        o.v.push_back(r.Byte());
                        o.v.push_back(r.Num(2));
                        o.v.push_back(r.Num(3));
                    }
                    break;
                }
                if (k == 0x02 || k == 0x03) {
                    if (r.Byte() != 0x00) return fail("hatch fill without 00");
                    o.v.push_back(r.Num(2));
                    o.v.push_back(r.Num(3));
                    // The end byte is looked for only where a pair may start; an 80 further inside
                    // a pair is data.
                    while (r.ok && r.More() && (unsigned char)s[r.i] != 0x80) {
                        o.v.push_back(r.Num(3));
                        o.v.push_back(r.Num(3));
                    }
                    if (r.Byte() != 0x80) return fail("hatch fill without 80");
                    break;
                }
                return fail("unknown area command");
            }
            case 0x7F:
                while (r.ok && r.More() && (unsigned char)s[r.i] != 0x80) o.v.push_back(r.Num(3));
                if (r.Byte() != 0x80) return fail("clip region without 80");
                break;
            // An end byte standing alone is a command without operands; those closing labels,
            // setting lines, hatch fills and clip regions are consumed in their own cases.
            case 0x80:
                break;
            default:
                r.i = at + 1;
                return fail("unknown opcode");
            }
        }
        // Tested before the push, so a command padded with zeros for its lost bytes never reaches
        // ops.
        if (!r.ok) return fail("command cut off");
        ops->push_back(o);
    }
    return true;
}

// GCC 12 reports -Wrestrict inside std::string for "literal" + std::string at -O2
// and above, a known false positive of its inlined copy (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Indexes v without checking its size, so records must carry the operand counts DecodeBinary gives
// them.
std::string BinaryListing(const std::vector<BinOp>& ops)
{
    std::string out;
    char buf[64];
    for (const BinOp& o : ops) {
        switch (o.op) {
        case 0x40:
            std::snprintf(buf, sizeof buf, "M%ld,%ld", o.v[0], o.v[1]);
            break;
        case 0x20:
            std::snprintf(buf, sizeof buf, "D%ld,%ld", o.v[0], o.v[1]);
            break;
        case 0x07:
            std::snprintf(buf, sizeof buf, "PEN%ld", o.v[0]);
            break;
        case 0x05:
            std::snprintf(buf, sizeof buf, "LT%ld", o.v[0]);
            break;
        case 0x09:
            std::snprintf(buf, sizeof buf, "WLO%ld,%ld", o.v[0], o.v[1]);
            break;
        case 0x0A:
            std::snprintf(buf, sizeof buf, "WHI%ld,%ld", o.v[0], o.v[1]);
            break;
        case 0x0B:
            std::snprintf(buf, sizeof buf, "PAGE%ld,%ld,%ld,%ld,%ld,%ld", o.v[0], o.v[1], o.v[2], o.v[3], o.v[4],
                          o.v[5]);
            break;
        case 0x0C:
            std::snprintf(buf, sizeof buf, "COPIES%ld", o.v[0]);
            break;
        case 0x0D:
            std::snprintf(buf, sizeof buf, "FEED");
            break;
        case 0x12:
            // The doubled percent sign prints one; text beyond the buffer is cut by snprintf.
            std::snprintf(buf, sizeof buf, "%%P%s", o.text.c_str());
            break;
        case 0x80:
            std::snprintf(buf, sizeof buf, "END");
            break;
        // Opcodes without a name print in decimal with all their numbers, so 0x6F starts with
        // OP111. The string is built apart from buf because the number list has no fixed length,
        // and continue skips the shared append below.
        default: {
            std::string t = "OP" + std::to_string(o.op);
            for (long v : o.v) t += " " + std::to_string(v);
            out += t + "\n";
            continue;
        }
        }
        out += buf;
        out += "\n";
    }
    return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
