// Printer properties, rendering build: the same records through the engine's
// printer-data and printer calls, in engine memory under the driver's tag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/kvmem.h"
#include "lib/printerprops.h"
#include "platform/nt/memory.h"
#include "platform/nt/spooler.h"

namespace {

WCHAR kPrinter[] = u"Render Queue";

TEST(PrinterPropsRender, EngineCallsAndEngineMemory)
{
    ASSERT_TRUE(KvSpoolerAddPrinter(kPrinter, u"Korvanta Plotter"));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, nullptr));
    PPDDATA* ppd = PpdCreate(u"C:\\no\\such\\file.ppd", u"Korvanta Plotter");  // no data-file check here
    ASSERT_NE(ppd, nullptr);

    PrinterProperties* props = GetPrinterProperties(h, ppd);  // nothing stored: the defaults
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(KvMemLiveCount(KV_MEM_TAG), 2);
    EXPECT_EQ(std::string(props->ModelName), "Korvanta Plotter");
    std::strcpy(props->ModelName, "Other Model");
    ASSERT_TRUE(SavePrinterProperties(h, props, PRINTERPROPERTIES_SIZE));
    KvFreeMem(props);

    props = GetPrinterProperties(h, ppd);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->Version, PRINTERPROPERTIES_VERSION);
    EXPECT_EQ(std::string(props->ModelName), "Other Model");
    KvFreeMem(props);

    KvSpoolerFailGetPrinter(ERROR_ACCESS_DENIED);
    EXPECT_EQ(MyGetPrinter(h, 2), nullptr);
    KvSpoolerFailGetPrinter(0);
    PRINTER_INFO_2W* info = (PRINTER_INFO_2W*)MyGetPrinter(h, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pDevMode, nullptr);
    KvFreeMem(info);
    PpdDelete(ppd);
    ClosePrinter(h);
    EXPECT_EQ(KvMemLiveCount(KV_TAG_ANY), 0);
}

}  // namespace
