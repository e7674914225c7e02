// Global memory of the stand-in 16-bit kernel: moveable blocks behind 16-bit
// handles, locked to a pointer and unlocked again, one ledger of live blocks
// and lock counts, and the host's failure switches. A block of 64 KB or more
// is one flat buffer; the driver lays huge rows out itself.
#pragma once
#include "platform/win16/w16types.h"

#define GMEM16_FIXED 0x0000
#define GMEM16_MOVEABLE 0x0002
#define GMEM16_ZEROINIT 0x0040
#define GHND16 (GMEM16_MOVEABLE | GMEM16_ZEROINIT)

// A block of dwBytes; zeroed with GMEM16_ZEROINIT (else filled with 0xCD); 0 on failure.
KV_W16_API HGLOBAL16 GlobalAlloc(UINT16 wFlags, DWORD dwBytes);
// A new size for an unlocked block, contents kept (growth zeroed with
// GMEM16_ZEROINIT); the handle, or 0 when the block is locked, unknown or
// memory fails.
KV_W16_API HGLOBAL16 GlobalReAlloc(HGLOBAL16 hMem, DWORD dwBytes, UINT16 wFlags);
// 0 when freed; the handle itself when it is no live block.
KV_W16_API HGLOBAL16 GlobalFree(HGLOBAL16 hMem);
// The block's pointer, its lock count raised; null for an unknown handle.
KV_W16_API void* GlobalLock(HGLOBAL16 hMem);
// Lowers the lock count; TRUE while the block stays locked.
KV_W16_API BOOL16 GlobalUnlock(HGLOBAL16 hMem);
// Bytes of the block, 0 for an unknown handle.
KV_W16_API DWORD GlobalSize(HGLOBAL16 hMem);
// The handle of the block a pointer lies in, 0 when none.
KV_W16_API HGLOBAL16 GlobalHandle(const void* lpMem);

// ---- host side ----

// The nth allocation attempt from now (1 = the next one) fails, once; 0 disarms.
KV_W16_API void KvW16MemFailAllocation(LONG n);
// Every allocation of more than cb bytes fails; 0 disarms.
KV_W16_API void KvW16MemFailAbove(DWORD cb);
// Every allocation fails while on.
KV_W16_API void KvW16MemFailAll(BOOL on);
// Live blocks, their bytes, and the lock count of one block (-1 when not live).
KV_W16_API LONG KvW16MemLiveCount();
KV_W16_API DWORD KvW16MemLiveBytes();
KV_W16_API LONG KvW16MemLockCount(HGLOBAL16 hMem);
// Allocation attempts (failed ones included) and failures since the reset.
KV_W16_API LONG KvW16MemAllocationCount();
KV_W16_API LONG KvW16MemFailedCount();
// Frees every live block, disarms the switches, zeroes the counters.
KV_W16_API void KvW16MemReset();
