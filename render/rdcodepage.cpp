// Code-page routines of the rendering driver. Lead bytes follow the code
// pages themselves: on 932 they are 0x81-0x9F and 0xE0-0xFC (0xA1-0xDF are
// single-byte half-width katakana); on 936, 949 and 950 they are 0x81-0xFE.
#include "render/rdcodepage.h"

#include "platform/nt/codepage.h"

#define CP_SIMPLIFIED_CHINESE 936
#define CP_KOREAN 949
#define CP_TRADITIONAL_CHINESE 950

UINT MyGetACP()
{
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    return ansi;
}

BOOL IsDBCSCodePage(UINT cp)
{
    return cp == KV_CP_SHIFTJIS || cp == CP_SIMPLIFIED_CHINESE || cp == CP_KOREAN || cp == CP_TRADITIONAL_CHINESE;
}

BOOL MyIsDBCSLeadByteEx(UINT cp, BYTE b)
{
    if (!IsDBCSCodePage(cp)) return FALSE;
    if (cp == KV_CP_SHIFTJIS) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}
