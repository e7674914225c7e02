// The job and page header: bOutputHeader writes the page header of the job's
// family and form (with the job header of ps_pagelayout) and forgets the
// command caches; ps_papersource and the print-mode block copy live here too.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Writes the page header and resets the command caches; TRUE.
BOOL bOutputHeader(PDEV* pdev);
// Writes the HP-GL/2 job header or the native page set-up of families 2, 3, 21, 22.
void ps_pagelayout(PDEV* pdev);
// Writes the paper-source command for sources 7, 260 and 261.
void ps_papersource(PDEV* pdev, LONG source);
// Copies the print-mode block of the job's print setting file into the output.
void OutputSolvaneData(PDEV* pdev);
