// Spool functions of the stand-in 16-bit GDI: jobs opened on an output name,
// spool pages, raw writes, closing and deleting, and the abort query. Every
// job's bytes are kept (a deleted job's too, marked deleted), every call is
// logged with its size and result, and the host can make calls fail.
#pragma once
#include "platform/win16/w16types.h"

#define SP_ERROR16 (-1)
#define KV_W16_SPOOL_NAME_CHARS 260  // output and document names kept per job

// A new job on the output (a port or file name) for the document; a positive
// handle, or the value the host set (0 or below).
KV_W16_API HPJOB16 OpenJob(const char* lpOutput, const char* lpTitle, HDC16 hDC);
// Opens a spool page of the job; a positive value, SP_ERROR16 on failure.
KV_W16_API INT16 StartSpoolPage(HPJOB16 hJob);
KV_W16_API INT16 EndSpoolPage(HPJOB16 hJob);
// Appends cch bytes to the job; cch, or SP_ERROR16.
KV_W16_API INT16 WriteSpool(HPJOB16 hJob, const char* lpData, UINT16 cch);
// Ends the job; its bytes are complete. 1, or SP_ERROR16 for a job not open.
KV_W16_API INT16 CloseJob(HPJOB16 hJob);
// Throws the job away; its bytes stay readable, marked deleted.
KV_W16_API INT16 DeleteJob(HPJOB16 hJob, INT16 wDummy);
// TRUE while printing may go on; the host scripts FALSE from some call on.
KV_W16_API BOOL16 QueryAbort(HDC16 hDC, INT16 reserved);

// ---- host side ----

// Kinds of the call log.
#define KV_W16_SPOOL_OPEN 1
#define KV_W16_SPOOL_STARTPAGE 2
#define KV_W16_SPOOL_ENDPAGE 3
#define KV_W16_SPOOL_WRITE 4
#define KV_W16_SPOOL_CLOSE 5
#define KV_W16_SPOOL_DELETE 6
#define KV_W16_SPOOL_QUERYABORT 7

struct KVW16_SPOOLCALL {
    UINT16 kind;   // KV_W16_SPOOL_*
    HPJOB16 job;   // the job named (the new one for an open)
    DWORD size;    // bytes of a write
    INT16 result;  // what the call answered
};

struct KVW16_JOBINFO {
    HPJOB16 handle;
    char szOutput[KV_W16_SPOOL_NAME_CHARS];  // cut to fit
    char szTitle[KV_W16_SPOOL_NAME_CHARS];
    HDC16 hDC;
    BOOL open;  // neither closed nor deleted
    BOOL deleted;
    LONG pagesStarted;
    LONG pagesEnded;
    DWORD cbData;
};

// The result OpenJob gives from now on (0 or below), or with on FALSE a new handle again.
KV_W16_API void KvW16SpoolSetOpenResult(BOOL on, HPJOB16 result);
// StartSpoolPage fails while on.
KV_W16_API void KvW16SpoolFailStartPage(BOOL on);
// WriteSpool number n from now (1 = the next) fails, once; 0 disarms.
KV_W16_API void KvW16SpoolFailWriteAt(ULONG n);
// QueryAbort answers FALSE from its nth call from now on (1 = the next); 0: always TRUE.
KV_W16_API void KvW16SpoolAbortFrom(ULONG n);
// Jobs opened since the reset, in order, and their information and bytes
// (valid until the next spool call or reset).
KV_W16_API LONG KvW16SpoolJobCount();
KV_W16_API BOOL KvW16SpoolJobInfo(LONG i, KVW16_JOBINFO* pInfo);
KV_W16_API const BYTE* KvW16SpoolJobData(LONG i, DWORD* pcb);
// The call log since the reset.
KV_W16_API LONG KvW16SpoolLogCount();
KV_W16_API BOOL KvW16SpoolLogEntry(LONG i, KVW16_SPOOLCALL* pCall);
// Forgets every job and log entry and disarms the switches.
KV_W16_API void KvW16SpoolReset();
