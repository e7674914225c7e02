// The text commands of the job file: "font" chooses the kind, face,
// character set and simulations of later text, "text" draws a string at a
// point with a size in dots and an angle in tenths of a degree. Strings and
// face names are quoted, UTF-8, with \", \\ and \uXXXX escapes; the player
// draws them through the engine's text call.
#include <cerrno>
#include <cstdlib>

#include "platform/nt/engine_text.h"
#include "tools/kvprint/kvprint.h"

namespace {

#define TEXT_ANGLE_MAX 36000  // tenths of a degree either way
#define UTF8_MAX_CONT 3       // continuation bytes of one UTF-8 sequence

// One word of a line from *pi on: a quoted string (decoded into *pquoted) or a
// bare word (into *pword). FALSE at the end of the line or at a comment.
BOOL bToken(const std::string& s, size_t* pi, std::string* pword, std::u16string* pquoted, BOOL* pbQuoted, BOOL* pbBad)
{
    size_t i = *pi, n = s.size();
    *pbBad = FALSE;
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) i++;
    if (i == n || s[i] == '#') {
        *pi = i;
        return FALSE;
    }
    pword->clear();
    pquoted->clear();
    *pbQuoted = s[i] == '"';
    if (!*pbQuoted) {
        while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') pword->push_back(s[i++]);
        *pi = i;
        return TRUE;
    }
    i++;
    while (i < n && s[i] != '"') {
        unsigned char b = (unsigned char)s[i];
        if (b == '\\') {
            if (i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                pquoted->push_back((char16_t)s[i + 1]);
                i += 2;
                continue;
            }
            if (i + 5 < n && s[i + 1] == 'u') {
                char* end = nullptr;
                std::string hex = s.substr(i + 2, 4);
                unsigned long v = std::strtoul(hex.c_str(), &end, 16);
                if (end == hex.c_str() + 4) {
                    pquoted->push_back((char16_t)v);
                    i += 6;
                    continue;
                }
            }
            *pbBad = TRUE;
            return TRUE;
        }
        // one UTF-8 sequence; characters beyond the 16-bit range become a surrogate pair
        int cont = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (cont < 0 || cont > UTF8_MAX_CONT || i + cont >= n) {
            *pbBad = TRUE;
            return TRUE;
        }
        unsigned long cp = cont == 0 ? b : b & (0x3F >> cont);
        for (int k = 1; k <= cont; k++) {
            unsigned char c = (unsigned char)s[i + k];
            if ((c & 0xC0) != 0x80) {
                *pbBad = TRUE;
                return TRUE;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            pquoted->push_back((char16_t)(0xD800 + (cp >> 10)));
            pquoted->push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            pquoted->push_back((char16_t)cp);
        }
        i += cont + 1;
    }
    if (i >= n) {
        *pbBad = TRUE;
        return TRUE;
    }
    *pi = i + 1;
    return TRUE;
}

// Records what was expected; always FALSE.
BOOL Expect(std::string* pexpected, const std::string& what)
{
    *pexpected = what;
    return FALSE;
}

BOOL bNumber(const std::string& w, long lo, long hi, long* pv)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || errno || *end || v < lo || v > hi) return FALSE;
    *pv = v;
    return TRUE;
}

BOOL ParseFont(const std::string& line, size_t at, JobCommand* pc, std::string* pexpected)
{
    const char* usage = "font device|truetype|raster [NAME [CHARSET]] [italic] [bold] with CHARSET 0 or 128 and "
                        "a NAME in quotes when it has spaces (\"@\" first for a vertical font)";
    std::string w;
    std::u16string q;
    BOOL quoted, bad;
    pc->op = OP_FONT;
    pc->args = {0, 0, 0, 0};
    if (!bToken(line, &at, &w, &q, &quoted, &bad) || quoted) return Expect(pexpected, usage);
    if (w == "device")
        pc->args[0] = FO_TYPE_DEVICE;
    else if (w == "truetype")
        pc->args[0] = FO_TYPE_TRUETYPE;
    else if (w == "raster")
        pc->args[0] = FO_TYPE_RASTER;
    else
        return Expect(pexpected, usage);
    int words = 0;  // name and character set seen
    while (bToken(line, &at, &w, &q, &quoted, &bad)) {
        if (bad) return Expect(pexpected, usage);
        if (!quoted && (w == "italic" || w == "bold")) {
            pc->args[w == "italic" ? 2 : 3] = 1;
            continue;
        }
        if (pc->args[2] || pc->args[3]) return Expect(pexpected, usage);  // the flags come last
        if (words == 0) {
            pc->text = quoted ? q : Widen(w);
            if (pc->text.empty() || pc->text.size() >= KVFONT_FACE_MAX)
                return Expect(pexpected, std::string(usage) + ", the NAME of 1 to 31 characters");
        } else if (words == 1) {
            long cs;
            if (quoted || !bNumber(w, 0, 255, &cs) || (cs != ANSI_CHARSET && cs != SHIFTJIS_CHARSET))
                return Expect(pexpected, usage);
            pc->args[1] = cs;
        } else {
            return Expect(pexpected, usage);
        }
        words++;
    }
    return TRUE;
}

BOOL ParseText(const std::string& line, size_t at, JobCommand* pc, std::string* pexpected)
{
    const std::string usage = "text X Y SIZE ANGLE \"STRING\" with SIZE of 1 to " + std::to_string(KVFONT_HEIGHT_MAX) +
                              " dots, ANGLE in tenths of a degree (at most " + std::to_string(TEXT_ANGLE_MAX) +
                              " either way) and 1 to " + std::to_string(KVENG_TEXT_MAX) + " characters";
    pc->op = OP_TEXT;
    std::string w;
    std::u16string q;
    BOOL quoted, bad;
    const long lo[4] = {-KVPRINT_COORD_MAX - 1, -KVPRINT_COORD_MAX - 1, 1, -TEXT_ANGLE_MAX};
    const long hi[4] = {KVPRINT_COORD_MAX, KVPRINT_COORD_MAX, KVFONT_HEIGHT_MAX, TEXT_ANGLE_MAX};
    for (int k = 0; k < 4; k++) {
        long v;
        if (!bToken(line, &at, &w, &q, &quoted, &bad) || quoted || !bNumber(w, lo[k], hi[k], &v))
            return Expect(pexpected, usage);
        pc->args.push_back(v);
    }
    if (!bToken(line, &at, &w, &q, &quoted, &bad) || !quoted || bad || q.empty() || q.size() > KVENG_TEXT_MAX)
        return Expect(pexpected, usage);
    pc->text = q;
    if (bToken(line, &at, &w, &q, &quoted, &bad)) return Expect(pexpected, usage + ", nothing after the string");
    return TRUE;
}

}  // namespace

BOOL ParseTextCommand(const std::string& line, JobCommand* pc, std::string* pexpected)
{
    size_t at = line.find_first_not_of(" \t");
    std::string word = line.substr(at, line.find_first_of(" \t\r", at) - at);
    at += word.size();
    if (word == "font") return ParseFont(line, at, pc, pexpected);
    return ParseText(line, at, pc, pexpected);
}
