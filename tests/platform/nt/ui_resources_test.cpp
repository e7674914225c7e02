// Resources found through a module handle: strings within their buffer,
// icons and bitmaps by id, templates; nothing without a module.
#include "platform/nt/ui_resources.h"

#include <gtest/gtest.h>

#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_modules.h"
#include "tests/platform/nt/ui_toy.h"

namespace {

// Looks up strings, an icon, a bitmap and a dialog template through the handle that ToyLoad
// returns, and checks both the hits and the answers for ids the module lacks. Each test loads the
// module itself and frees it last, so neither needs the other to have run.
TEST(UiResources, StringsAreCutAndTerminated)
{
    HMODULE h = ToyLoad();
    WCHAR buf[40];
    for (WCHAR& c : buf) c = u'#';
    EXPECT_EQ(LoadStringW(h, TOY_STR_LONG, buf, 40), 31);
    EXPECT_EQ(std::u16string(buf), u"A text of thirty-one characters");
    // Room for 7 means six characters plus the terminator at index 6; the result leaves the
    // terminator out.
    EXPECT_EQ(LoadStringW(h, TOY_STR_LONG, buf, 7), 6);
    EXPECT_EQ(std::u16string(buf), u"A text");
    EXPECT_EQ(buf[7], u'o');  // the rest of the buffer is left alone
    // An unknown id still terminates the buffer, wiping the "A text" left there.
    EXPECT_EQ(LoadStringW(h, 777, buf, 40), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(LoadStringW(h, TOY_STR_EMPTY, buf, 40), 0);
    EXPECT_EQ(LoadStringW(nullptr, TOY_STR_SHORT, buf, 40), 0);
    FreeLibrary(h);
}

TEST(UiResources, IconsBitmapsAndTemplates)
{
    HMODULE h = ToyLoad();
    HICON icon = LoadIconW(h, MAKEINTRESOURCEW(TOY_ICONID));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(h, MAKEINTRESOURCEW(TOY_ICONID)), icon);  // shared
    EXPECT_EQ(KvResourcesIconId(icon), TOY_ICONID);
    EXPECT_EQ(LoadIconW(h, MAKEINTRESOURCEW(61)), nullptr);
    HBITMAP b = LoadBitmapW(h, MAKEINTRESOURCEW(TOY_BITMAP));
    ASSERT_NE(b, nullptr);
    // The icon held above is not part of this count.
    EXPECT_EQ(KvGdiLive(), 1);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(LoadBitmapW(h, MAKEINTRESOURCEW(51)), nullptr);
    const KVRES_DIALOG* t = KvResourcesFindDialog(h, TOY_PAGE2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t->caption), u"Second");
    EXPECT_EQ(KvResourcesFindDialog(h, 1), nullptr);
    FreeLibrary(h);
}

}  // namespace
