// Kernel services of the stand-in 16-bit platform that the driver calls
// besides memory: the local heap and the module's string resources for
// LibMain, the processor flags, the system directory, the 16-bit file calls on
// ANSI names (one sandbox with the NT stand-in's file store), and the ANSI code
// page with its conversions.
#pragma once
#include "platform/win16/w16types.h"

// GetWinFlags bits.
#define WF16_PMODE 0x0001
#define WF16_CPU386 0x0004
#define WF16_80x87 0x0400  // a coprocessor is present

// The Windows folders of every sandbox.
#define KV_W16_WINDOWS_DIRECTORY "C:\\WINDOWS"
#define KV_W16_SYSTEM_DIRECTORY "C:\\WINDOWS\\SYSTEM"
#define KV_W16_COLOR_DIRECTORY "C:\\WINDOWS\\SYSTEM\\COLOR"

// _lopen modes (the sharing bits are accepted and not enforced).
#define OF16_READ 0x0000
#define OF16_WRITE 0x0001
#define OF16_READWRITE 0x0002
#define LREAD16_ERROR ((UINT16)0xFFFF)

// One string resource of a module.
struct STRINGRES16 {
    UINT16 id;
    const char* text;
};

// The local heap of a data segment; TRUE.
KV_W16_API BOOL16 LocalInit(UINT16 wSegment, UINT16 pStart, UINT16 pEnd);
// The module hands its string table to the resource loader (the table stays
// the module's; count entries); FALSE for an instance the host did not make.
KV_W16_API BOOL16 RegisterModuleStrings(HINSTANCE16 hInstance, const STRINGRES16* table, UINT16 count);
// Copies string id of the module into buf (at most cchMax - 1 bytes and a
// terminator); the bytes copied, 0 when there is no such string.
KV_W16_API INT16 LoadString(HINSTANCE16 hInstance, UINT16 id, char* lpBuffer, INT16 cchMax);
// Processor and mode flags: WF16_PMODE | WF16_CPU386, with WF16_80x87 unless the host removed the coprocessor.
KV_W16_API DWORD GetWinFlags();
// The system directory into cbSize bytes; its length, or the size needed (terminator included) when it does not fit.
KV_W16_API UINT16 GetSystemDirectory(char* lpBuffer, UINT16 cbSize);
KV_W16_API UINT16 GetWindowsDirectory(char* lpBuffer, UINT16 cbSize);

// 16-bit file calls on ANSI Windows names.
KV_W16_API HFILE16 _lopen(const char* lpPathName, INT16 iReadWrite);
// Bytes read, 0 at the end, LREAD16_ERROR on failure.
KV_W16_API UINT16 _lread(HFILE16 hFile, void* lpBuffer, UINT16 cbRead);
// The new position, or -1.
KV_W16_API LONG _llseek(HFILE16 hFile, LONG lOffset, INT16 iOrigin);
// 0, or HFILE16_ERROR for a handle that is not open.
KV_W16_API HFILE16 _lclose(HFILE16 hFile);

// The ANSI code page (1252 or 932).
KV_W16_API UINT16 GetKBCodePage();
// TRUE when the byte opens a double-byte character of the ANSI code page.
KV_W16_API BOOL16 IsDBCSLeadByte(BYTE b);
// ANSI text (cbSrc bytes, -1: up to its terminator) to wide characters: the
// whole characters that fit in cchDst - 1, then a terminator; the characters
// written without it (0 for cchDst below 1).
KV_W16_API INT16 AnsiToWide16(const char* lpSrc, INT16 cbSrc, WCHAR* lpDst, INT16 cchDst);
// Wide text (cchSrc characters, -1: up to its terminator) to ANSI: the whole
// characters that fit in cbDst - 1 bytes, then a terminator; the bytes written
// without it. A character without a mapping becomes "?".
KV_W16_API INT16 WideToAnsi16(const WCHAR* lpSrc, INT16 cchSrc, char* lpDst, INT16 cbDst);

// ---- host side ----

// A new module instance (for LibMain), and its release.
KV_W16_API HINSTANCE16 KvW16CreateInstance();
KV_W16_API void KvW16FreeInstance(HINSTANCE16 hInstance);
// LocalInit calls since the reset, and the heap size of the last one.
KV_W16_API LONG KvW16LocalInitCount();
KV_W16_API UINT16 KvW16LastLocalHeapEnd();
// Removes (FALSE) or restores (TRUE) the coprocessor of GetWinFlags.
KV_W16_API void KvW16SetCoprocessor(BOOL present);
// Sets the ANSI code page (1252 or 932); FALSE for another page.
KV_W16_API BOOL KvW16SetAnsiCodePage(UINT16 cp);
// Read number n from now (1 = the next) fails, once; 0 disarms.
KV_W16_API void KvW16FilesFailReadAt(ULONG n);
// Open file handles, opens attempted and reads made since the reset.
KV_W16_API LONG KvW16FilesOpenHandles();
KV_W16_API LONG KvW16FilesOpenCount();
KV_W16_API LONG KvW16FilesReadCount();
// Makes C:\WINDOWS\SYSTEM and C:\WINDOWS\SYSTEM\COLOR in the sandbox (every file call does it too).
KV_W16_API void KvW16MakeSystemFolders();
// Closes every file, forgets every instance, restores coprocessor and code page.
KV_W16_API void KvW16KernelReset();
