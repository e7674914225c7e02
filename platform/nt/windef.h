// Base types of the stand-in NT platform, declared by us with the widths the
// drivers' stored layouts need (LONG and DWORD are 32 bits on every build).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/nt/winerror.h"

// Supplies the fixed-width scalar names, handle types, word-packing macros and coordinate records
// that the rest of the platform headers build on. There is no run-time state; the contract is
// layout, so changing a width here changes every record that uses the alias. The assertions at the
// end stop the build if three of those widths drift.
#define KV_PLATFORM_API __attribute__((visibility("default")))
#define KV_EXPORT __attribute__((visibility("default")))

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef char CHAR;
typedef unsigned char UCHAR;
// char16_t pairs with u"" literals; L"" literals have type wchar_t and do not convert.
typedef char16_t WCHAR;
// Wide enough to hold a pointer, unlike ULONG, which stays at 32 bits.
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef size_t SIZE_T;
typedef DWORD COLORREF;
// The low four bits are the fraction, so 24 means 1.5.
typedef LONG FIX;  // 28.4 fixed point
typedef ULONG FLONG;
typedef ULONG ROP4;
typedef ULONG MIX;

typedef void* PVOID;
typedef const void* PCVOID;
typedef BYTE* PBYTE;
typedef WORD* PWORD;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef CHAR* PSTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* PWSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;

// The handle names below are all plain void*, so the compiler accepts one kind where another is
// expected.
typedef void* HANDLE;
typedef HANDLE HMODULE;
typedef HANDLE HINSTANCE;
typedef HANDLE HGLOBAL;
typedef HANDLE HDEV;
typedef HANDLE HSURF;
typedef HANDLE HPALETTE;
typedef HANDLE HSEMAPHORE;
typedef HANDLE DHPDEV;
typedef HANDLE DHSURF;
typedef HANDLE HWND;
typedef HANDLE HDC;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

// Each half is cut to its width before shifting: MAKEWORD(0x34, 0x12) gives 0x1234.
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((w) >> 8) & 0xFF))
// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

struct POINTL {
    LONG x;
    LONG y;
};
typedef POINTL* PPOINTL;

struct POINTFIX {
    FIX x;
    FIX y;
};
typedef POINTFIX* PPOINTFIX;

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECTL* PRECTL;

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
typedef RECTFX* PRECTFX;

struct SIZEL {
    LONG cx;
    LONG cy;
};
typedef SIZEL* PSIZEL;

static_assert(sizeof(WCHAR) == 2, "WCHAR is 16 bits");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "LONG and DWORD are 32 bits");
