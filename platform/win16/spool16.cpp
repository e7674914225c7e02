// Spool functions of the 16-bit stand-in: jobs kept in open order, handles
// are their position plus one, so a handle never names two jobs.
#include "platform/win16/spool16.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ledger.h"

namespace {

// Simulates a print spooler in memory so that a host can script failures and inspect the outcome.
// OpenJob appends to g_jobs, the page, write, close and delete calls look their job up by handle
// and change it in place, and each of these calls, failed or not, ends in Log. Closed and deleted
// jobs stay in the list until KvW16SpoolReset, which keeps indexes and handles stable. One lock
// guards the jobs, the log and the failure switches.
constexpr LONG kMaxJobs = 0x7FFF;  // positive 16-bit handles

struct Job {
    KVW16_JOBINFO info;
    std::vector<BYTE> data;
};

std::recursive_mutex g_lock;
std::vector<Job> g_jobs;
std::vector<KVW16_SPOOLCALL> g_log;
bool g_openFails = false;
HPJOB16 g_openResult = 0;
bool g_startPageFails = false;
// Countdown to the write that fails; at 0 it is disarmed.
ULONG g_failWriteAt = 0;
ULONG g_abortFrom = 0;  // countdown; the call that reaches 1 and every later one answer FALSE
bool g_aborting = false;

// Handle 1 is index 0. Closed and deleted jobs are found too, so callers test the open or deleted
// flag themselves. The pointer goes stale once OpenJob grows the vector, so use it only under the
// lock.
Job* Find(HPJOB16 h)
{
    if (h <= 0 || h > (LONG)g_jobs.size()) return nullptr;
    return &g_jobs[h - 1];
}

// Hands the result back so that a caller can log and return in one statement. The caller holds
// g_lock.
INT16 Log(UINT16 kind, HPJOB16 job, DWORD size, INT16 result)
{
    g_log.push_back({kind, job, size, result});
    return result;
}

void CopyName(char* dst, const char* src) { std::snprintf(dst, KV_W16_SPOOL_NAME_CHARS, "%s", src ? src : ""); }

// Counts the open jobs and describes as many as fit in desc; the count stays complete when the
// text is cut.
long Live(char* desc, size_t cb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    long n = 0;
    size_t at = 0;
    if (cb) desc[0] = 0;
    for (const Job& j : g_jobs) {
        if (!j.info.open) continue;
        n++;
        if (at + 1 < cb) {
            int w = std::snprintf(desc + at, cb - at, "spool job %d on \"%s\"\n", j.info.handle, j.info.szOutput);
            // snprintf returns the length it wanted, so after a cut line at may pass cb; the test
            // above then stops further writing.
            if (w > 0) at += (size_t)w;
        }
    }
    return n;
}

KvLedgerAutoRegister g_register("win16 spool jobs", Live, KvW16SpoolReset);

}  // namespace

HPJOB16 OpenJob(const char* lpOutput, const char* lpTitle, HDC16 hDC)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // The scripted result comes before the argument checks and adds no job.
    if (g_openFails) return Log(KV_W16_SPOOL_OPEN, g_openResult, 0, g_openResult);
    // With at most 0x7FFF jobs, the size plus one used as handle stays positive in 16 bits.
    if (!lpOutput || (LONG)g_jobs.size() >= kMaxJobs) return Log(KV_W16_SPOOL_OPEN, SP_ERROR16, 0, SP_ERROR16);
    Job job = {};
    job.info.handle = (HPJOB16)(g_jobs.size() + 1);
    CopyName(job.info.szOutput, lpOutput);
    CopyName(job.info.szTitle, lpTitle);
    job.info.hDC = hDC;
    job.info.open = TRUE;
    g_jobs.push_back(job);
    return Log(KV_W16_SPOOL_OPEN, job.info.handle, 0, job.info.handle);
}

INT16 StartSpoolPage(HPJOB16 hJob)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Job* j = Find(hJob);
    if (!j || !j->info.open || g_startPageFails) return Log(KV_W16_SPOOL_STARTPAGE, hJob, 0, SP_ERROR16);
    j->info.pagesStarted++;
    return Log(KV_W16_SPOOL_STARTPAGE, hJob, 0, 1);
}

INT16 EndSpoolPage(HPJOB16 hJob)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Job* j = Find(hJob);
    if (!j || !j->info.open) return Log(KV_W16_SPOOL_ENDPAGE, hJob, 0, SP_ERROR16);
    j->info.pagesEnded++;
    return Log(KV_W16_SPOOL_ENDPAGE, hJob, 0, 1);
}

INT16 WriteSpool(HPJOB16 hJob, const char* lpData, UINT16 cch)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Job* j = Find(hJob);
    // A count above 0x7FFF is refused because the result, a signed 16-bit value, could not hold
    // it.
    bool fail = !j || !j->info.open || (cch && !lpData) || cch > 0x7FFF;
    // Each call counts, even one that already fails for another reason. Armed with 2, the first
    // write leaves 1 and the second reaches 0 and fails; later writes are unaffected.
    if (g_failWriteAt > 0 && --g_failWriteAt == 0) fail = true;
    if (fail) return Log(KV_W16_SPOOL_WRITE, hJob, cch, SP_ERROR16);
    j->data.insert(j->data.end(), (const BYTE*)lpData, (const BYTE*)lpData + cch);
    j->info.cbData = (DWORD)j->data.size();
    return Log(KV_W16_SPOOL_WRITE, hJob, cch, (INT16)cch);
}

INT16 CloseJob(HPJOB16 hJob)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Job* j = Find(hJob);
    if (!j || !j->info.open) return Log(KV_W16_SPOOL_CLOSE, hJob, 0, SP_ERROR16);
    j->info.open = FALSE;
    return Log(KV_W16_SPOOL_CLOSE, hJob, 0, 1);
}

INT16 DeleteJob(HPJOB16 hJob, INT16 wDummy)
{
    (void)wDummy;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Job* j = Find(hJob);
    // Tests deleted rather than open, so a closed job can still be deleted, but only once.
    if (!j || j->info.deleted) return Log(KV_W16_SPOOL_DELETE, hJob, 0, SP_ERROR16);
    j->info.open = FALSE;
    j->info.deleted = TRUE;
    return Log(KV_W16_SPOOL_DELETE, hJob, 0, 1);
}

BOOL16 QueryAbort(HDC16 hDC, INT16 reserved)
{
    (void)hDC;
    (void)reserved;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Reaching 0 latches g_aborting, which keeps later answers FALSE although the countdown has
    // stopped.
    if (g_abortFrom > 0 && --g_abortFrom == 0) g_aborting = true;
    return Log(KV_W16_SPOOL_QUERYABORT, 0, 0, g_aborting ? FALSE : TRUE);
}

void KvW16SpoolSetOpenResult(BOOL on, HPJOB16 result)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_openFails = on != FALSE;
    // A positive value is turned into 0, since it would look like a handle with no new job behind
    // it.
    g_openResult = result > 0 ? 0 : result;
}

void KvW16SpoolFailStartPage(BOOL on)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_startPageFails = on != FALSE;
}

void KvW16SpoolFailWriteAt(ULONG n)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_failWriteAt = n;
}

void KvW16SpoolAbortFrom(ULONG n)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_abortFrom = n;
    // Clearing the latch lets printing go on again until the new countdown runs out.
    g_aborting = false;
}

LONG KvW16SpoolJobCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return (LONG)g_jobs.size();
}

BOOL KvW16SpoolJobInfo(LONG i, KVW16_JOBINFO* pInfo)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (i < 0 || i >= (LONG)g_jobs.size() || !pInfo) return FALSE;
    *pInfo = g_jobs[i].info;
    return TRUE;
}

const BYTE* KvW16SpoolJobData(LONG i, DWORD* pcb)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (pcb) *pcb = 0;
    if (i < 0 || i >= (LONG)g_jobs.size()) return nullptr;
    if (pcb) *pcb = (DWORD)g_jobs[i].data.size();
    static const BYTE kEmpty = 0;
    // A job without bytes gives a non-null pointer, so nullptr means a bad index only.
    return g_jobs[i].data.empty() ? &kEmpty : g_jobs[i].data.data();
}

LONG KvW16SpoolLogCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return (LONG)g_log.size();
}

BOOL KvW16SpoolLogEntry(LONG i, KVW16_SPOOLCALL* pCall)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (i < 0 || i >= (LONG)g_log.size() || !pCall) return FALSE;
    *pCall = g_log[i];
    return TRUE;
}

// Handles start at 1 again afterwards, so one kept from before must not be used.
void KvW16SpoolReset()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_jobs.clear();
    g_log.clear();
    g_openFails = false;
    g_openResult = 0;
    g_startPageFails = false;
    g_failWriteAt = 0;
    g_abortFrom = 0;
    g_aborting = false;
}
