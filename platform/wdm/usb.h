// USB bus interface of the stand-in kernel: descriptor layouts, USB request
// blocks (URBs) and the internal device-control codes a USB function driver
// sends to the bus driver below it.
#pragma once
#include "platform/wdm/wdm.h"

// ---- descriptors as they travel on the wire ----
constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 1;
constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 4;
constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 5;
// The top bit of an endpoint address: 0x81 is endpoint 1 towards the host, 0x01 is endpoint 1
// towards the device.
constexpr UCHAR USB_ENDPOINT_DIRECTION_IN = 0x80;
// The transfer type sits in the low two bits of bmAttributes; mask before comparing, as the other
// bits may be set.
constexpr UCHAR USB_ENDPOINT_TYPE_MASK = 0x03;
constexpr UCHAR USB_ENDPOINT_TYPE_BULK = 0x02;
constexpr UCHAR USB_ENDPOINT_TYPE_INTERRUPT = 0x03;

#pragma pack(push, 1)
struct USB_DEVICE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
};
// Packing matters here: with natural alignment the 16-bit field would round the size up from 9
// bytes to 10 and the layout would no longer match the wire.
struct USB_CONFIGURATION_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    // Length of the whole configuration including the interface and endpoint descriptors behind
    // it, so a reader can fetch these 9 bytes first and then ask for the rest.
    USHORT wTotalLength;
    UCHAR bNumInterfaces;
    UCHAR bConfigurationValue;
    UCHAR iConfiguration;
    UCHAR bmAttributes;
    UCHAR MaxPower;
};
struct USB_INTERFACE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bInterfaceNumber;
    // Settings of one interface share bInterfaceNumber and differ here, so both are needed to pick
    // a setting.
    UCHAR bAlternateSetting;
    UCHAR bNumEndpoints;
    UCHAR bInterfaceClass;
    UCHAR bInterfaceSubClass;
    UCHAR bInterfaceProtocol;
    UCHAR iInterface;
};
// Belongs to the interface descriptor most recently seen before it; nothing in the record itself
// names the interface.
struct USB_ENDPOINT_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
};
#pragma pack(pop)
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18, "device descriptor");
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9, "configuration descriptor");
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9, "interface descriptor");
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7, "endpoint descriptor");
typedef USB_CONFIGURATION_DESCRIPTOR* PUSB_CONFIGURATION_DESCRIPTOR;

// ---- request blocks ----
typedef PVOID USBD_PIPE_HANDLE;
typedef PVOID USBD_CONFIGURATION_HANDLE;
typedef PVOID USBD_INTERFACE_HANDLE;
// Signed, so the codes below with the top bit set are negative; the casts keep their bit patterns.
typedef LONG USBD_STATUS;

enum USBD_PIPE_TYPE {
    UsbdPipeTypeControl = 0,
    UsbdPipeTypeIsochronous = 1,
    UsbdPipeTypeBulk = 2,
    UsbdPipeTypeInterrupt = 3
};

constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
constexpr USHORT URB_FUNCTION_ABORT_PIPE = 0x0002;
constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
constexpr USHORT URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL = 0x001E;

constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 0x00000001;
constexpr ULONG USBD_SHORT_TRANSFER_OK = 0x00000002;

constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
constexpr USBD_STATUS USBD_STATUS_STALL_PID = (USBD_STATUS)0xC0000004u;
constexpr USBD_STATUS USBD_STATUS_BUFFER_OVERRUN = (USBD_STATUS)0xC000000Cu;
constexpr USBD_STATUS USBD_STATUS_CANCELED = (USBD_STATUS)0xC0010000u;
constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = (USBD_STATUS)0xC0007000u;
constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = (USBD_STATUS)0x80000300u;
constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = (USBD_STATUS)0x80000600u;
constexpr USBD_STATUS USBD_STATUS_ERROR = (USBD_STATUS)0xC0000100u;

struct URB_HEADER {
    // The bus compares this with the exact size of the request structure and refuses a mismatch
    // for the functions it handles.
    USHORT Length;
    USHORT Function;
    USBD_STATUS Status;
    PVOID UsbdDeviceHandle;
    ULONG UsbdFlags;
};

// The driver fills in MaximumTransferSize before selecting a configuration; the bus writes the
// address, packet size, interval, type and handle back.
struct USBD_PIPE_INFORMATION {
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR Interval;
    USBD_PIPE_TYPE PipeType;
    // Valid only for the configuration it was returned for; selecting again or unconfiguring makes
    // it stale.
    USBD_PIPE_HANDLE PipeHandle;
    ULONG MaximumTransferSize;
    ULONG PipeFlags;
};
typedef USBD_PIPE_INFORMATION* PUSBD_PIPE_INFORMATION;

// Interface information; NumberOfPipes records follow from Pipes on.
struct USBD_INTERFACE_INFORMATION {
    USHORT Length;
    UCHAR InterfaceNumber;
    UCHAR AlternateSetting;
    UCHAR Class;
    UCHAR SubClass;
    UCHAR Protocol;
    UCHAR Reserved;
    USBD_INTERFACE_HANDLE InterfaceHandle;
    ULONG NumberOfPipes;
    // Declared with one element but used as a variable-length tail, so sizeof is wrong for any
    // other pipe count.
    USBD_PIPE_INFORMATION Pipes[1];
};
typedef USBD_INTERFACE_INFORMATION* PUSBD_INTERFACE_INFORMATION;

// Bytes of an interface information record with n pipes.
constexpr ULONG UsbInterfaceInfoSize(ULONG pipes)
{
    // Uses offsetof so that zero pipes gives just the header. With 8-byte pointers the header is
    // 24 bytes and a pipe 24, so two pipes take 72.
    return (ULONG)(offsetof(USBD_INTERFACE_INFORMATION, Pipes) + pipes * sizeof(USBD_PIPE_INFORMATION));
}
// Pipe record i of an interface information record.
inline PUSBD_PIPE_INFORMATION UsbPipeAt(PUSBD_INTERFACE_INFORMATION info, ULONG i)
{
    // Steps from the tail's address because indexing Pipes past its declared bound is undefined.
    // The caller keeps i below NumberOfPipes.
    return reinterpret_cast<PUSBD_PIPE_INFORMATION>(reinterpret_cast<UCHAR*>(info) +
                                                    offsetof(USBD_INTERFACE_INFORMATION, Pipes)) +
           i;
}

struct URB_SELECT_CONFIGURATION {
    URB_HEADER Hdr;
    PUSB_CONFIGURATION_DESCRIPTOR ConfigurationDescriptor;  // null: unconfigure
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};
// Bytes of a select-configuration block for one interface of n pipes.
constexpr ULONG UsbSelectConfigurationSize(ULONG pipes)
{
    // With 8-byte pointers the interface record starts at offset 40, so two pipes need 40 + 72 =
    // 112 bytes.
    return (ULONG)(offsetof(URB_SELECT_CONFIGURATION, Interface) + UsbInterfaceInfoSize(pipes));
}

// Shared by abort and reset; the function code in the header tells them apart.
struct URB_PIPE_REQUEST {
    URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG Reserved;
};

struct URB_CONTROL_DESCRIPTOR_REQUEST {
    URB_HEADER Hdr;
    PVOID Reserved;
    ULONG Reserved0;
    // In: the room in the buffer. Out: the bytes copied, which may be fewer.
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    PVOID UrbLink;
    UCHAR Index;
    UCHAR DescriptorType;
    USHORT LanguageId;
};

struct URB_BULK_OR_INTERRUPT_TRANSFER {
    URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    // In: the bytes wanted. Out: the bytes moved, so a driver that submits the same block again
    // must set it anew.
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    PVOID UrbLink;
};

// Each member starts with URB_HEADER, so Function can be read before the kind of request is known.
// The union has room for a single pipe; a selection with more must be allocated by
// UsbSelectConfigurationSize.
union URB {
    URB_HEADER UrbHeader;
    URB_SELECT_CONFIGURATION UrbSelectConfiguration;
    URB_PIPE_REQUEST UrbPipeRequest;
    URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
    URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
};
typedef URB* PURB;

// Version of the bus interface, returned by IOCTL_INTERNAL_USB_GET_VERSION.
struct USBD_VERSION_INFORMATION {
    ULONG USBDI_Version;
    ULONG Supported_USB_Version;
};

// ---- internal device-control codes of the bus ----
constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = CTL_CODE(FILE_DEVICE_USB, 0, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_INTERNAL_USB_RESET_PORT = CTL_CODE(FILE_DEVICE_USB, 1, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_INTERNAL_USB_GET_PORT_STATUS = CTL_CODE(FILE_DEVICE_USB, 4, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_INTERNAL_USB_GET_VERSION = CTL_CODE(FILE_DEVICE_USB, 0x3F, METHOD_NEITHER, FILE_ANY_ACCESS);
// The code packs device type, access, function and method: 0x22 << 16, function << 2, and 3 for
// METHOD_NEITHER. Function 4 therefore gives 0x220013.
static_assert(IOCTL_INTERNAL_USB_SUBMIT_URB == 0x220003, "submit code");
static_assert(IOCTL_INTERNAL_USB_RESET_PORT == 0x220007, "reset port code");
static_assert(IOCTL_INTERNAL_USB_GET_PORT_STATUS == 0x220013, "port status code");

constexpr ULONG USBD_PORT_ENABLED = 0x00000001;
constexpr ULONG USBD_PORT_CONNECTED = 0x00000002;
