// File store of the stand-in NT platform: Windows paths ("C:\WINDOWS\...")
// mapped onto one sandbox folder, names looked up without regard to case as on
// Windows, the Win32 file calls the drivers make (CreateFileW, ReadFile ...),
// and the host side: putting and getting a file's bytes, the log of every
// open, and the "file missing" and "read fails" switches.
#pragma once
#include "platform/nt/windef.h"

// Access rights, sharing modes and creation dispositions of CreateFileW.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

// SetFilePointer move methods.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// Folders of the Windows installation that every sandbox holds.
#define KV_WINDOWS_DIRECTORY u"C:\\WINDOWS"
#define KV_SYSTEM_DIRECTORY u"C:\\WINDOWS\\system32"
#define KV_DRIVER_DIRECTORY u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86"
#define KV_DRIVER_VERSION_DIRECTORY u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"
#define KV_COLOR_DIRECTORY u"C:\\WINDOWS\\system32\\spool\\drivers\\color"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    PVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;  // overlapped I/O is not offered; the argument must be null
typedef OVERLAPPED* LPOVERLAPPED;

// Opens or creates a file; INVALID_HANDLE_VALUE and the last error on failure.
KV_PLATFORM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads up to nNumberOfBytesToRead bytes; at the end of the file TRUE with 0 read.
KV_PLATFORM_API BOOL ReadFile(HANDLE hFile, PVOID lpBuffer, DWORD nNumberOfBytesToRead, PDWORD lpNumberOfBytesRead,
                              LPOVERLAPPED lpOverlapped);
KV_PLATFORM_API BOOL WriteFile(HANDLE hFile, PCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                               PDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Closes a file handle; FALSE with ERROR_INVALID_HANDLE for anything else.
KV_PLATFORM_API BOOL CloseHandle(HANDLE hObject);
// Low 32 bits of the size, the high ones into the optional out value.
KV_PLATFORM_API DWORD GetFileSize(HANDLE hFile, PDWORD lpFileSizeHigh);
// Moves the file position; the new low 32 bits, or INVALID_SET_FILE_POINTER.
KV_PLATFORM_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                     DWORD dwMoveMethod);
KV_PLATFORM_API BOOL DeleteFileW(LPCWSTR lpFileName);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL, or INVALID_FILE_ATTRIBUTES.
KV_PLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName);

// ---- host side ----

// Longest Windows path the store maps, in characters without the terminator.
#define KV_FILES_MAX_PATH 1024

// Uses hostDir as the sandbox (created when missing); null goes back to a
// fresh temporary folder of this process. The standard folders are created.
KV_PLATFORM_API BOOL KvFilesSetRoot(const char* hostDir);
// The sandbox folder on the host (made on first use).
KV_PLATFORM_API const char* KvFilesRoot();
// Host path of a Windows path, existing components matched without regard to
// case; the length written, or -1 for a path the store cannot map.
KV_PLATFORM_API LONG KvFilesHostPath(LPCWSTR path, char* out, size_t cb);
// Writes a whole file, creating its folders; TRUE on success.
KV_PLATFORM_API BOOL KvFilesPut(LPCWSTR path, PCVOID data, size_t cb);
// Copies up to cb bytes of a file; its full size, or -1 when it does not exist.
KV_PLATFORM_API LONG KvFilesGet(LPCWSTR path, PVOID buf, size_t cb);
KV_PLATFORM_API BOOL KvFilesExists(LPCWSTR path);
// Creates a folder and its parents.
KV_PLATFORM_API BOOL KvFilesMakeDirectory(LPCWSTR path);

// Switch: the file looks absent to every open (null: every file does). Adds
// to the list; the reset clears it.
KV_PLATFORM_API void KvFilesSetMissing(LPCWSTR path);
// Switch: ReadFile number n from now (1 = the next) fails with ERROR_READ_FAULT; 0 disarms.
KV_PLATFORM_API void KvFilesFailReadAt(ULONG n);
// Switch: every ReadFile fails while on.
KV_PLATFORM_API void KvFilesFailAllReads(BOOL on);

// What opened a file: CreateFileW or the module loader.
#define KV_OPEN_CREATEFILE 0
#define KV_OPEN_MODULE 1

// One entry of the open log.
struct KVFILES_OPEN {
    WCHAR szPath[MAX_PATH];  // the name as given, cut to fit
    DWORD dwAccess;
    DWORD dwDisposition;
    DWORD dwKind;   // KV_OPEN_CREATEFILE or KV_OPEN_MODULE
    DWORD dwError;  // ERROR_SUCCESS when the open worked
};

// Opens attempted since the last reset or log clear.
KV_PLATFORM_API ULONG KvFilesOpenCount();
KV_PLATFORM_API BOOL KvFilesOpenLogEntry(ULONG i, KVFILES_OPEN* pEntry);
KV_PLATFORM_API void KvFilesClearLog();
// ReadFile calls since the last reset.
KV_PLATFORM_API ULONG KvFilesReadCount();
// File handles open now.
KV_PLATFORM_API LONG KvFilesOpenHandles();
// Closes every handle, disarms the switches, clears the log and, for the
// store's own temporary sandbox, empties it back to the standard folders.
KV_PLATFORM_API void KvFilesReset();

// For the other services of the platform: reads a whole existing file in one
// go (logged as an open of that kind, subject to the "file missing" switch) into a buffer
// from malloc; TRUE, or FALSE with the last error set.
KV_PLATFORM_API BOOL KvFilesReadWhole(LPCWSTR path, DWORD dwKind, BYTE** ppData, ULONG* pcb);
