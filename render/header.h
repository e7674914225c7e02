// The job and page header: bOutputHeader writes the page header of the job's
// family and form (with the job header of ps_pagelayout) and forgets the
// command caches.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Writes the page header and resets the command caches; TRUE.
BOOL bOutputHeader(PDEV* pdev);
// Writes the HP-GL/2 job header or the native page set-up of families 2, 3, 21, 22.
void ps_pagelayout(PDEV* pdev);
