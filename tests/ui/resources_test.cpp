// The driver's resources as the platform finds them through the module
// handle: the string table's texts, every template with its caption and the
// controls of the layouts of our own, the preview bitmaps and the icons.
#include <gtest/gtest.h>

#include <set>

#include "platform/nt/ui_gdi.h"
#include "platform/nt/ui_resources.h"
#include "tests/ui/ui_support.h"
#include "ui/resources.h"

namespace {

// Looks the driver's resources up through the module handle and holds them against expected
// values. Strings are read with LoadStringW into a local buffer, while dialogs come as
// KVRES_DIALOG records whose control arrays are walked by index. Ids must be unique in the string
// table, and within a dialog apart from 0xFFFF, as a lookup by id could otherwise reach the wrong
// entry.
struct ResourcesTest : UiTest {};

// LoadStringW cuts a longer text to fit, so the buffer must exceed any text compared here.
std::u16string Str(HINSTANCE h, UINT id)
{
    WCHAR buf[600];
    LoadStringW(h, id, buf, 600);
    return buf;
}

// The pointer is not checked, so the template must have been found first.
bool Has(const KVRES_DIALOG* t, WORD id)
{
    for (WORD i = 0; i < t->cControls; i++) {
        if (t->controls[i].id == id) return true;
    }
    return false;
}

TEST_F(ResourcesTest, StringTexts)
{
    EXPECT_EQ(Str(module, 3460), u"[501...15240]  (0.1-mm steps)");
    EXPECT_EQ(Str(module, 3461), u"[501...15240] ");
    EXPECT_EQ(Str(module, 3403), u"Modified programmable resolution\nPlease set line pitch");
    EXPECT_EQ(Str(module, 3500), u"KORVANTA Plotter Driver");
    EXPECT_EQ(Str(module, 1061), u"Korvanta");
    EXPECT_EQ(Str(module, 1110), u"Plotter setting");
    EXPECT_EQ(Str(module, 1140), u"1.0");
    EXPECT_EQ(Str(module, 1160), u"10");
    EXPECT_EQ(Str(module, 302), u"Invalid DEVMODE structure.");
    EXPECT_EQ(Str(module, 926), u"Takeup");
    // The same text may stand under several ids, here 969, 1110 and 1175; it is the ids that have
    // to differ.
    EXPECT_EQ(Str(module, 969), u"Plotter setting");
    EXPECT_EQ(Str(module, 1175), u"Plotter setting");
    EXPECT_EQ(Str(module, 1181), u"Fine");
    EXPECT_GT(Str(module, 3427).size(), 128u);  // longer than GetString's buffer
    std::set<WORD> ids;
    // The second member of insert's result is false when the id is already in the set, so a
    // repeated id is reported with its number.
    for (DWORD i = 0; i < UiStringCount; i++) EXPECT_TRUE(ids.insert(UiStrings[i].id).second) << UiStrings[i].id;
}

TEST_F(ResourcesTest, EveryTemplateWithItsCaption)
{
    // Every template of the module needs a row here, since the row count is compared with
    // UiDialogCount at the end; a new dialog without one fails the test.
    struct Case {
        WORD id;
        const WCHAR* caption;
    } cases[] = {
        {3000, u"Paper"},
        {3001, u"Options"},
        {3002, u"Pen Assignment"},
        {3003, u"Line Pitch"},
        {3004, u"Register"},
        {3005, u"Line Pitch"},
        {3006, u"Size of medium"},
        {3007, u"Pen Assignment"},
        {3008, u"Pen Assignment"},
        {3050, u"Options"},
        {3100, u"About This Driver"},
        {3101, u"About This Driver"},
        {3102, u"About This Driver"},
        {3103, u"Pen Setting"},
        {3104, u"Pen Setting"},
        {3105, u"Pen Setting"},
        {3106, u"Pen Setting"},
        {3107, u"Color Setting"},
        {3200, u"Paper"},
        {3201, u"Options"},
        {3202, u"Pen Assignment"},
        {3203, u"Options"},
        {3204, u"Options"},
        {3205, u"Options"},
        {3206, u"Options"},
        {3207, u"Options"},
        {3300, u"Paper"},
        {3301, u"Options"},
        {3302, u"Paper"},
        {3303, u"Options"},
        {3304, u"Options"},
        {3305, u"Options"},
        {3306, u"Paper"},
        {3307, u"Options"},
        {3308, u"Options"},
        {3309, u"Paper"},
        {3311, u"用紙"},
        {3312, u"ｵﾌﾟｼｮﾝ"},
        {3400, u"Graphics"},
        {3401, u"Graphics"},
        {3402, u"Graphics"},
        {3404, u"Graphics"},
        {3405, u"Graphics"},
        {3410, u"Options"},
        {3411, u"Cut"},
        {3412, u"Graphics"},
        {3420, u"Options"},
        {3421, u"Graphics"},
        {3500, u"Color adjustment"},
        {3501, u"Color adjustment"},
        {3502, u"Color adjustment"},
        {3503, u"Color adjustment"},
        {3504, u"Color adjustment"},
        {3505, u"Color adjustment"},
        {3506, u"Color adjustment"},
        {3510, u"Fine adjustment"},
    };
    for (const Case& c : cases) {
        const KVRES_DIALOG* t = KvResourcesFindDialog(module, c.id);
        // Stops the test on a missing template, because the next lines read through the pointer.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(std::u16string(t->caption), std::u16string(c.caption)) << c.id;
        std::set<WORD> ids;
        for (WORD i = 0; i < t->cControls; i++) {
            // 0xFFFF is the customary id (-1) of static controls and may repeat within a dialog.
            if (t->controls[i].id == 0xFFFF) continue;
            EXPECT_TRUE(ids.insert(t->controls[i].id).second) << c.id << " " << t->controls[i].id;
        }
    }
    EXPECT_EQ(UiDialogCount, sizeof cases / sizeof cases[0]);
}

TEST_F(ResourcesTest, LayoutsOfOurOwn)
{
    const KVRES_DIALOG* paper3200 = KvResourcesFindDialog(module, 3200);
    const KVRES_DIALOG* paper3309 = KvResourcesFindDialog(module, 3309);
    for (WORD i = 0; i < paper3200->cControls; i++) {
        WORD id = paper3200->controls[i].id;
        // Template 3309 must hold the controls of 3200 except 2223 and 2224. The loop walks the
        // ids of 3200, so controls that 3309 adds of its own are not compared.
        bool source = id == 2223 || id == 2224;
        EXPECT_EQ(Has(paper3309, id), !source) << id;
    }
    const KVRES_DIALOG* g3400 = KvResourcesFindDialog(module, 3400);
    const KVRES_DIALOG* g3405 = KvResourcesFindDialog(module, 3405);
    for (WORD id : {2730, 2731, 2741}) {
        EXPECT_TRUE(Has(g3400, id));
        EXPECT_FALSE(Has(g3405, id));
    }
    for (WORD id : {2732, 2733, 2742}) EXPECT_TRUE(Has(g3405, id)) << id;
    const KVRES_DIALOG* o3207 = KvResourcesFindDialog(module, 3207);
    for (WORD id : {2350, 2351, 2352, 2342, 2533, 2532, 2400, 2530, 2306, 2504, 2502, 2510, 2511, 2512, 2513, 2315})
        EXPECT_TRUE(Has(o3207, id)) << id;
    const KVRES_DIALOG* c3503 = KvResourcesFindDialog(module, 3503);
    for (WORD id : {2842, 2843, 2844, 2845, 2846, 2847, 2848, 2850, 2851, 2852,
                    2808, 2813, 2818, 2823, 2807, 2812, 2817, 2822, 2838, 2890})
        EXPECT_TRUE(Has(c3503, id)) << id;
    // 2808, 2813, 2818 and 2823 step by five; the series ends there, so the next id, 2828, must be
    // absent.
    EXPECT_FALSE(Has(c3503, 2828));
}

TEST_F(ResourcesTest, StylesTheHandlersExpect)
{
    // An auto check box flips its own mark on a click, while a BS_CHECKBOX waits for its handler
    // to set it. Id 2569 occurs in both kinds: automatic in 3103 and 3105, plain in 3106.
    struct Case {
        WORD dialog, id;
        DWORD type;
    } cases[] = {
        {3001, 2300, BS_AUTOCHECKBOX},    {3301, 2331, BS_AUTOCHECKBOX},    {3301, 2332, BS_AUTOCHECKBOX},
        {3002, 2545, BS_AUTOCHECKBOX},    {3103, 2569, BS_AUTOCHECKBOX},    {3105, 2569, BS_AUTOCHECKBOX},
        {3106, 2569, BS_CHECKBOX},        {3400, 2770, BS_AUTOCHECKBOX},    {3501, 2804, BS_AUTOCHECKBOX},
        {3411, 2669, BS_AUTOCHECKBOX},    {3001, 2305, BS_CHECKBOX},        {3000, 2230, BS_CHECKBOX},
        {3400, 2700, BS_AUTORADIOBUTTON}, {3000, 2205, BS_AUTORADIOBUTTON}, {3000, 2208, BS_OWNERDRAW},
    };
    for (const Case& c : cases) {
        const KVRES_DIALOG* t = KvResourcesFindDialog(module, c.dialog);
        bool found = false;
        for (WORD i = 0; i < t->cControls; i++) {
            if (t->controls[i].id != c.id) continue;
            found = true;
            // The mask keeps the button type and drops the other style bits, which may vary.
            EXPECT_EQ(t->controls[i].style & BS_TYPEMASK, c.type) << c.dialog << " " << c.id;
        }
        // Without this flag a missing control would skip the comparison and pass.
        EXPECT_TRUE(found) << c.dialog << " " << c.id;
    }
}

TEST_F(ResourcesTest, BitmapsAndIcons)
{
    for (WORD row : {6000, 6010, 6020}) {
        for (WORD k = 0; k < 8; k++) {
            // Three rows of eight: row + k gives 6000 to 6007, 6010 to 6017 and 6020 to 6027. A
            // loaded bitmap belongs to the caller, so it is deleted.
            HBITMAP b = LoadBitmapW(module, MAKEINTRESOURCEW(row + k));
            ASSERT_NE(b, nullptr) << row + k;
            DeleteObject(b);
        }
    }
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(6008)), nullptr);
    // Icons from LoadIconW are shared, so there is nothing to destroy.
    for (WORD id : {3800, 3801, 64062}) EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(id)), nullptr) << id;
}

}  // namespace
