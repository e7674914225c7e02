// Test fixture of the device text: the vector fixture with realized fonts of
// the stand-in engine's built-in face, string objects and the text entry
// called as the engine calls it, and the ANSI code page of the stand-in.
#pragma once
#include <string>
#include <vector>

#include "platform/nt/codepage.h"
#include "platform/nt/engine_text.h"
#include "render/text.h"
#include "tests/render/vector_fixture.h"

class TextTest : public VecTest {
protected:
    std::vector<KVENG_FONT*> fonts;

    void TearDown() override
    {
        for (KVENG_FONT* f : fonts) KvEngReleaseFont(f);
        fonts.clear();
        KvSetAnsiCodePage(KV_CP_LATIN1);
        VecTest::TearDown();
    }

    // A realized font of the built-in face.
    FONTOBJ* Font(LONG height, LONG angle = 0, FLONG type = FO_TYPE_DEVICE, const char16_t* face = nullptr,
                  BYTE charset = ANSI_CHARSET, BOOL italic = FALSE, BOOL bold = FALSE, LONG width = 0)
    {
        KVENG_FONTDESC fs{};
        fs.flType = type;
        fs.pwszFace = face;
        fs.jCharSet = charset;
        fs.lHeight = height;
        fs.lWidth = width;
        fs.lAngle = angle;
        fs.bItalic = italic;
        fs.bBold = bold;
        KVENG_FONT* f = KvEngCreateFont(&fs);
        EXPECT_NE(f, nullptr);
        fonts.push_back(f);
        return f ? &f->fo : nullptr;
    }

    // The text entry on a string at (x, y) in a solid colour.
    BOOL Text(FONTOBJ* pfo, const std::u16string& s, LONG x, LONG y, CLIPOBJ* pco = nullptr, ULONG rgb = 0,
              MIX mix = MIX_COPYPEN)
    {
        STROBJ* pstro = KvEngCreateString((KVENG_FONT*)pfo, s.data(), (ULONG)s.size(), x, y);
        EXPECT_NE(pstro, nullptr);
        BOOL ok = DrvTextOut(&so, pstro, pfo, pco, nullptr, nullptr, Solid(rgb), nullptr, nullptr, mix);
        KvEngDeleteString(pstro);
        return ok;
    }

    // A job page: the document and the page started, nothing drawn yet.
    void Begin()
    {
        DrvStartDoc(&so, nullptr, 1);
        DrvStartPage(&so);
    }

    // A page whose header and pen have gone out: the first text holds only a
    // character that is never sent (the label terminator of the form, or a
    // two-byte code without a JIS code), so no size, direction or position is cached.
    void Prime(FONTOBJ* f)
    {
        Begin();
        BOOL binary = (pdev->dm.dmExtra.OptionFlags & OF_Binary) != 0;
        Text(f, !binary ? u"\x0003" : GetACP() == KV_CP_SHIFTJIS ? u"\x2170" : u"\x20AC", 0, 0);
        ClearOut();
    }
};
