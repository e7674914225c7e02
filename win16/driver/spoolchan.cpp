// The spool channel of the 16-bit driver: one spool page stays open for the
// whole job; a failed write ends the job for the driver.
#include "win16/driver/spoolchan.h"

#include "platform/win16/spool16.h"
#include "win16/driver/pdevice.h"

// Carries a job's output from the device record to the spooler, with JobHandle as the shared
// state. A negative handle means no job: closing and deleting both set it to -1, which also stops
// later writes.
HPJOB16 OpenSpoolJob(PDEVICE* pdev, const char* docName, const DOCINFO16* docInfo)
{
    const char* output = docInfo && docInfo->lpszOutput ? docInfo->lpszOutput : pdev->PortName;
    const HPJOB16 job = OpenJob(output, docName, pdev->AbortDC);
    if (job <= 0) return job;
    if (StartSpoolPage(job) < 0) {
        // The record is not yet changed here, so only the job itself has to be undone.
        DeleteJob(job, 0);
        return -1;
    }
    pdev->JobHandle = job;
    pdev->FirstPage = 1;
    pdev->JobOpen = 1;
    return job;
}

void CloseSpoolJob(PDEVICE* pdev)
{
    if (pdev->JobHandle < 0) return;
    EndSpoolPage(pdev->JobHandle);
    CloseJob(pdev->JobHandle);
    pdev->JobHandle = -1;
    pdev->JobOpen = 0;
}

void DeleteSpoolJob(PDEVICE* pdev)
{
    if (pdev->JobHandle >= 0) DeleteJob(pdev->JobHandle, 0);
    pdev->JobHandle = -1;
    pdev->JobOpen = 0;
}

void WriteJobData(PDEVICE* pdev, const void* bytes, DWORD count)
{
    const char* p = (const char*)bytes;
    while (count > 0 && pdev->JobHandle >= 0) {
        // A count of 70000 goes out as 32767, 32767 and 4466 bytes.
        const UINT16 n = (UINT16)(count > KV16_SPOOL_WRITE_MAX ? KV16_SPOOL_WRITE_MAX : count);
        if (WriteSpool(pdev->JobHandle, p, n) < 0) {
            CloseSpoolJob(pdev);
            return;
        }
        p += n;
        count -= n;
    }
}
