// Driver entry, device object and configuration: the start-up request trace,
// the suspend state from the capabilities, failures of adding, untrusted
// configuration descriptors, and the shared deliverable's single export.
#include <dlfcn.h>

#include "tests/usb/rig.h"

namespace {

// Checks the whole start of a device whose descriptor does not fit the first read, then that
// removal gives back every pool block.
TEST(UsbConfig, AddAndStartSendTheGoldenTraceAndConfigureEveryPipeAt256)
{
    Rig r;
    RigSetup(&r, 600);  // longer than the first read: read again at its full length
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    // The log is compared as one string, so an added, missing or reordered request fails the test.
    // The first configuration read asks for 521 bytes; the descriptor reports 600, so a second
    // read follows at that length before the configuration is selected.
    EXPECT_EQ(RigLog(&r), "PNP 0x09 size=64 version=1 address=0xFFFFFFFF ui=0xFFFFFFFF status=0xC00000BB\n"
                          "GET_VERSION\n"
                          "PNP 0x00\n"
                          "GET_DESCRIPTOR type=1 index=0 len=18\n"
                          "GET_DESCRIPTOR type=2 index=0 len=521\n"
                          "GET_DESCRIPTOR type=2 index=0 len=600\n"
                          "SELECT_CONFIGURATION iface=0 alt=0 pipes=2 mts=256,256\n");
    PDEVICE_OBJECT fdo = r.Fdo();
    EXPECT_EQ(fdo->DeviceType, FILE_DEVICE_PRINTER);
    // The mask includes DO_DEVICE_INITIALIZING so that the comparison also proves it was cleared;
    // the other two flags must be set.
    EXPECT_EQ(fdo->Flags & (DO_DIRECT_IO | DO_POWER_PAGABLE | DO_DEVICE_INITIALIZING), DO_DIRECT_IO | DO_POWER_PAGABLE);
    USBDEV* dev = r.Dev();
    EXPECT_EQ(dev->MaxStageSize, 256u);
    EXPECT_TRUE(dev->Configured);
    // 1 is the resting count of a device with no request in flight. A higher value would mean a
    // start-up request was not counted back.
    EXPECT_EQ(SettledIoCount(&r), 1);
    EXPECT_EQ(dev->PipeCount, 2u);
    EXPECT_EQ(dev->ConfigurationLength, 600u);
    EXPECT_EQ(KvUsbPipeMaxTransfer(r.bus, kPipeOut), 256u);
    EXPECT_EQ(KvUsbPipeMaxTransfer(r.bus, kPipeIn), 256u);
    EXPECT_EQ(std::u16string(dev->InterfaceLinkName), r.link);
    EXPECT_EQ(KvWdmPoolForeignTags(USBDEV_POOL_TAG), 0);  // every block of the driver is tagged "Wdm "
    RigFinish(&r);
    // Checked only after RigFinish, because a started device still owns its descriptor and other
    // blocks.
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(UsbConfig, ShortConfigurationIsReadOnce)
{
    Rig r;
    RigSetup(&r);
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    EXPECT_EQ(KvUsbLogCount(r.bus, "GET_DESCRIPTOR type=2"), 1);
    // Configuration header, interface, and two endpoints of 7 bytes each: 32 bytes, well within
    // the first read, so no second one is needed.
    EXPECT_EQ(r.Dev()->ConfigurationLength, 9u + 9u + 14u);
    RigFinish(&r);
}

// Device states reported for the three sleep states, and the suspend state expected from them; 0
// means the device never suspends itself.
struct CapsCase {
    DEVICE_POWER_STATE s1, s2, s3;
    ULONG suspend;
};

// The last match wins, not the deepest state. PowerDeviceUnspecified is numerically below D3, so
// in the fourth row it replaces the D2 found before it and leaves 0.
TEST(UsbConfig, SuspendStateIsTheLastSleepStateBelowD3)
{
    const CapsCase table[] = {
        {PowerDeviceD2, PowerDeviceD3, PowerDeviceD3, PowerDeviceD2},
        {PowerDeviceD1, PowerDeviceD3, PowerDeviceD3, PowerDeviceD1},
        {PowerDeviceD3, PowerDeviceD3, PowerDeviceD3, 0},
        {PowerDeviceD1, PowerDeviceD2, PowerDeviceUnspecified, 0},  // unspecified counts too
        {PowerDeviceD3, PowerDeviceD1, PowerDeviceD3, PowerDeviceD1},
    };
    for (const CapsCase& c : table) {
        Rig r;
        RigSetup(&r);
        r.setup.Capabilities.DeviceState[PowerSystemSleeping1] = c.s1;
        r.setup.Capabilities.DeviceState[PowerSystemSleeping2] = c.s2;
        r.setup.Capabilities.DeviceState[PowerSystemSleeping3] = c.s3;
        // If the working state were counted, the row with D3 throughout would give D2 instead of
        // 0.
        r.setup.Capabilities.DeviceState[PowerSystemWorking] = PowerDeviceD2;  // not a sleep state
        // Adding is enough: the suspend state is worked out before any start request. The
        // capabilities must therefore be in the setup by now.
        ASSERT_EQ(RigAdd(&r), STATUS_SUCCESS);
        EXPECT_EQ(r.Dev()->SuspendState, c.suspend) << c.s1 << c.s2 << c.s3;
        RigFinish(&r);
    }
}

TEST(UsbConfig, AddFailuresLeaveNoDeviceObjectInterfaceOrBlock)
{
    // Each row makes one step of adding fail; a zero or FALSE leaves that step working.
    struct AddCase {
        const char* name;
        NTSTATUS failInterface;
        BOOLEAN failAttach;
        long failAllocation;  // nth allocation from AddDevice on
        NTSTATUS expect;
    };
    const AddCase table[] = {
        {"interface registration fails", STATUS_INSUFFICIENT_RESOURCES, FALSE, 0, STATUS_INSUFFICIENT_RESOURCES},
        {"no memory for the link name", 0, FALSE, 1, STATUS_INSUFFICIENT_RESOURCES},
        {"device object creation fails", 0, FALSE, 2, STATUS_INSUFFICIENT_RESOURCES},
        {"attaching returns null", 0, TRUE, 0, STATUS_NO_SUCH_DEVICE},
    };
    for (const AddCase& c : table) {
        SCOPED_TRACE(c.name);
        Rig r;
        RigSetup(&r);
        r.setup.FailInterface = c.failInterface;
        r.setup.FailAttach = c.failAttach;
        r.bus = KvUsbCreate(&r.setup);
        r.pdo = KvUsbPdo(r.bus);
        // The driver is loaded before the allocation failure is armed, so the count begins with
        // AddDevice: the first allocation is the link name, the second the device object.
        ASSERT_EQ(KvPnpLoadDriver(DriverEntry, &r.driver), STATUS_SUCCESS);
        KvWdmFailAllocation(c.failAllocation);
        EXPECT_EQ(KvPnpAddDevice(r.driver, r.pdo), c.expect);
        // Disarmed at once, so that no later allocation in the checks or the clean-up is hit.
        KvWdmFailAllocation(0);
        EXPECT_EQ(r.Fdo(), nullptr);
        EXPECT_EQ(KvWdmPoolLive(0), 0);
        // Adding failed, so there is no device object left for RigFinish to remove.
        r.removed = true;
        RigFinish(&r);
    }
}

TEST(UsbConfig, LinkNameTooLongForTheFixedFieldStillWorks)
{
    Rig r;
    RigSetup(&r);
    std::u16string longName = u"\\??\\USB#" + std::u16string(300, u'X');
    // The setup stores only a pointer, so longName must stay alive and unchanged while the rig
    // uses it.
    r.setup.LinkName = longName.c_str();
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    EXPECT_EQ(r.Dev()->InterfaceLinkName[0], 0);  // did not fit: the counted name is kept instead
    EXPECT_EQ(r.link, longName);
    // Opening a pipe through the 308-character name shows that the interface was registered and
    // enabled under it.
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    ASSERT_NE(f, nullptr);
    KvUserClose(f);
    RigFinish(&r);
}

// Writes a configuration built from raw bytes into the setup.
void RawConfig(KV_USB_SETUP* s, std::vector<UCHAR> bytes)
{
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. The caller keeps the bytes within the size of Config.
    if (!bytes.empty()) std::memcpy(s->Config, bytes.data(), bytes.size());
    s->ConfigLength = (ULONG)bytes.size();
}

// Each malformed descriptor must fail the start before a configuration is selected, leave the
// device closed to opens, and still allow a removal that frees everything.
TEST(UsbConfig, UntrustedConfigurationDescriptorsFailTheStartCleanly)
{
    struct BadCase {
        const char* name;
        std::vector<UCHAR> bytes;
        NTSTATUS failRead;
        NTSTATUS expect;
    };
    // Byte 4 is the endpoint count, here 1; the rows below alter such fields one at a time.
    const std::vector<UCHAR> iface = {9, 4, 0, 0, 1, 7, 1, 2, 0};
    const std::vector<UCHAR> ep = {7, 5, 0x01, 2, 64, 0, 0};
    auto cat = [](std::vector<std::vector<UCHAR>> parts) {
        std::vector<UCHAR> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        // Byte 2 is the low half of the total length. The high half stays as the first part has
        // it, so the joined parts must stay under 256 bytes.
        out[2] = (UCHAR)out.size();
        return out;
    };
    // A walk that steps by the descriptor's own length would stand still on the 0 and never end.
    std::vector<UCHAR> zeroLen = cat({{9, 2, 0, 0, 1, 1, 0, 0x80, 50}, iface, {0, 5, 1, 2, 64, 0, 0}});
    std::vector<UCHAR> longTotal = cat({{9, 2, 0, 0, 1, 1, 0, 0x80, 50}, iface, ep});
    // The total now reads 255 while 25 bytes are sent.
    longTotal[2] = 0xFF;  // claims more than the device sends: parse only what came
    longTotal[3] = 0x00;
    // The interface announces three endpoints, but one follows.
    std::vector<UCHAR> tooManyEps = cat({{9, 2, 0, 0, 1, 1, 0, 0x80, 50}, {9, 4, 0, 0, 3, 7, 1, 2, 0}, ep});
    // Well formed throughout, with an unknown descriptor type in place of an interface. This is
    // why its row expects a different status from the malformed ones.
    std::vector<UCHAR> noIface = cat({{9, 2, 0, 0, 0, 1, 0, 0x80, 50}, {4, 0xFF, 1, 2}});
    std::vector<UCHAR> runsPast = cat({{9, 2, 0, 0, 1, 1, 0, 0x80, 50}, iface, {7, 5, 0x01, 2, 64, 0, 0}});
    runsPast.back() = 0;
    // Offset 18 is the endpoint's length byte, after 9 bytes of header and 9 of interface.
    runsPast[18] = 40;                      // endpoint says 40 bytes, 7 remain
    std::vector<UCHAR> header = {9, 2, 9};  // a header cut short
    std::vector<UCHAR> tinyTotal = cat({{9, 2, 0, 0, 1, 1, 0, 0x80, 50}, iface, ep});
    tinyTotal[2] = 4;  // a total length shorter than the header itself
    const BadCase table[] = {
        {"zero descriptor length", zeroLen, 0, STATUS_DEVICE_DATA_ERROR},
        {"descriptor runs past the end", runsPast, 0, STATUS_DEVICE_DATA_ERROR},
        {"more endpoints than held", tooManyEps, 0, STATUS_DEVICE_DATA_ERROR},
        {"no interface", noIface, 0, STATUS_INSUFFICIENT_RESOURCES},
        {"short header", header, 0, STATUS_DEVICE_DATA_ERROR},
        {"total length above the bytes sent", longTotal, 0, STATUS_DEVICE_DATA_ERROR},
        {"total length below the header", tinyTotal, 0, STATUS_DEVICE_DATA_ERROR},
        {"no data at all", {}, 0, STATUS_DEVICE_DATA_ERROR},
        {"read fails", longTotal, STATUS_DEVICE_NOT_CONNECTED, STATUS_DEVICE_NOT_CONNECTED},
    };
    for (const BadCase& c : table) {
        SCOPED_TRACE(c.name);
        Rig r;
        RigSetup(&r);
        // Must follow RigSetup, which fills in a valid configuration of its own.
        RawConfig(&r.setup, c.bytes);
        r.setup.FailConfigRead = c.failRead;
        EXPECT_EQ(RigStart(&r), c.expect);
        EXPECT_FALSE(r.Dev()->Configured);
        EXPECT_EQ(KvUsbLogCount(r.bus, "SELECT_CONFIGURATION"), 0);
        // The device object exists after a failed start, but opens are refused as on a device
        // being removed.
        KV_USER_FILE* f = RigOpen(&r, u"", STATUS_DELETE_PENDING);
        EXPECT_EQ(f, nullptr);
        RigFinish(&r);
        EXPECT_EQ(KvWdmPoolLive(0), 0);
    }
    // Bytes the device sends past its total length are neither parsed nor copied out.
    Rig r;
    RigSetup(&r);
    // Taken before ConfigLength is raised, so it remains the length the descriptor itself states.
    ULONG total = r.setup.ConfigLength;
    std::memset(r.setup.Config + total, 0xA5, 8);
    r.setup.ConfigLength = total + 8;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    EXPECT_EQ(r.Dev()->ConfigurationLength, total);
    KV_USER_FILE* f = RigOpen(&r, u"");
    // The filler differs from the 0xA5 sent past the end, so the byte at total tells an untouched
    // buffer from one that received the surplus.
    std::vector<UCHAR> out(300, 0xEE);
    ULONG done = 0;
    EXPECT_EQ(KvUserDeviceIoControl(f, IOCTL_KVUSB_GET_CONFIG_DESCRIPTOR, nullptr, 0, out.data(), 300, &done),
              STATUS_SUCCESS);
    EXPECT_EQ(done, total);
    EXPECT_EQ(out[total], 0xEE);
    KvUserClose(f);
    RigFinish(&r);
}

// The length is learned from the first read and the buffer sized by it, so a device that changes
// its answer in between must not be believed.
TEST(UsbConfig, SecondReadThatGrowsPastTheBytesReadFailsTheStart)
{
    Rig r;
    RigSetup(&r, 600);
    // The second read reports a total of 700 bytes, but only 600 fit the buffer.
    std::memcpy(r.setup.ConfigSecond, r.setup.Config, r.setup.ConfigLength);
    // The total is stored low byte first: 700 is 2 * 256 + 188.
    r.setup.ConfigSecond[2] = 700 & 0xFF;
    r.setup.ConfigSecond[3] = 700 >> 8;
    r.setup.ConfigSecondLength = 700;
    EXPECT_EQ(RigStart(&r), STATUS_DEVICE_DATA_ERROR);
    // One read at 600 and no further attempt at 700: the mismatch ends the start.
    EXPECT_EQ(KvUsbLogCount(r.bus, "GET_DESCRIPTOR type=2 index=0 len=600"), 1);
    EXPECT_EQ(KvUsbLogCount(r.bus, "SELECT_CONFIGURATION"), 0);
    EXPECT_FALSE(r.Dev()->Configured);
    // The buffer of the failed read is given up at once, not kept until removal.
    EXPECT_EQ(r.Dev()->ConfigurationDescriptor, nullptr);
    RigFinish(&r);
    EXPECT_EQ(KvWdmPoolLive(0), 0);
}

TEST(UsbConfig, TheSharedDeliverableExportsDriverEntryAndRuns)
{
    std::string path = std::string(KV_BINARY_DIR) + "/usb/KVCUSBP.so";
    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load instead of a
    // later call.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    void* entry = dlsym(h, "DriverEntry");
    ASSERT_NE(entry, nullptr);
    // Names internal to the driver must stay hidden; dlsym returns null for them.
    EXPECT_EQ(dlsym(h, "AddDevice"), nullptr);
    EXPECT_EQ(dlsym(h, "StagedTransfer"), nullptr);
    Rig r;
    RigSetup(&r);
    // Set before RigStart, so that the rig runs the entry point found in the library.
    r.entry = (PDRIVER_INITIALIZE)entry;
    ASSERT_EQ(RigStart(&r), STATUS_SUCCESS);
    KV_USER_FILE* f = RigOpen(&r, u"\\PIPE00");
    // 1000 bytes exceed the 256-byte stage, so the write goes out as three full stages and one of
    // 232, and the comparison below checks their order.
    std::vector<UCHAR> data = Pattern(1000);
    ULONG done = 0;
    EXPECT_EQ(KvUserWrite(f, data.data(), 1000, &done), STATUS_SUCCESS);
    EXPECT_EQ(done, 1000u);
    EXPECT_EQ(OutBytes(&r), data);
    KvUserClose(f);
    RigFinish(&r);
    // The driver's code lives in the library, so it is unloaded only after RigFinish has removed
    // the device.
    dlclose(h);
}

}  // namespace
