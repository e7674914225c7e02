// Data file reads of the pages: the path policy first, then size-checked,
// positioned reads through the file calls.
#include "ui/datafile.h"

#include "lib/pathpolicy.h"
#include "platform/nt/files.h"

// Opens a file only after its name passes the path policy, then keeps the handle and a 32-bit size
// in the caller's KV_DATAFILE. DataFileOpen must run first, because the other calls test the
// handle it sets. DataFileU32 reads through DataFileRead, and DataFileClose resets the handle, so
// a second close does nothing.
BOOL DataFileOpen(KV_DATAFILE* f, PCWSTR pwszName)
{
    f->h = INVALID_HANDLE_VALUE;
    f->size = 0;
    if (!pwszName || !IsAllowedDataFile(pwszName, MAX_PATH)) return FALSE;
    HANDLE h =
        CreateFileW(pwszName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    if (size == INVALID_FILE_SIZE || high != 0) {  // the files we read are far below 4 GB
        CloseHandle(h);
        return FALSE;
    }
    f->h = h;
    f->size = size;
    return TRUE;
}

BOOL DataFileRead(KV_DATAFILE* f, ULONGLONG offset, PVOID buf, DWORD cb)
{
    // Subtracting once offset is known to be within size cannot wrap: with size 100 and offset 98,
    // a cb of 4 exceeds the remaining 2 and fails.
    if (f->h == INVALID_HANDLE_VALUE || offset > f->size || cb > f->size - offset) return FALSE;
    if (SetFilePointer(f->h, (LONG)(DWORD)offset, nullptr, FILE_BEGIN) != (DWORD)offset) return FALSE;
    DWORD got = 0;
    return ReadFile(f->h, buf, cb, &got, nullptr) && got == cb;
}

BOOL DataFileU32(KV_DATAFILE* f, ULONGLONG offset, DWORD* out)
{
    BYTE b[4];
    if (!DataFileRead(f, offset, b, 4)) return FALSE;
    *out = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
    return TRUE;
}

void DataFileClose(KV_DATAFILE* f)
{
    if (f->h != INVALID_HANDLE_VALUE) CloseHandle(f->h);
    f->h = INVALID_HANDLE_VALUE;
}
