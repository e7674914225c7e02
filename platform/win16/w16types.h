// Base types of the stand-in 16-bit platform: the fixed-width integers of the
// NT stand-in (BYTE, WORD, DWORD, LONG are the same widths in the 16-bit
// interface) and the 16-bit interface's own: 16-bit int, BOOL and handles.
// Pointers stay native; handles are 16-bit values, so "a handle below 32
// means failure" and the like keep their meaning.
#pragma once
#include <cstdint>

#include "platform/nt/windef.h"

#define KV_W16_API __attribute__((visibility("default")))

typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int16_t BOOL16;

typedef uint16_t HANDLE16;
typedef HANDLE16 HGLOBAL16;
typedef HANDLE16 HINSTANCE16;
typedef HANDLE16 HMODULE16;
typedef HANDLE16 HDC16;
typedef HANDLE16 HWND16;
typedef int16_t HFILE16;  // a file of the 16-bit file calls; HFILE16_ERROR on failure
typedef int16_t HPJOB16;  // a spool job; 0 or below on failure

#define HFILE16_ERROR ((HFILE16)-1)
