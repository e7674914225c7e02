// The print-mode block of the job's print setting file (family 15).
#pragma once

struct PDEV;

// Copies the print-mode block of the job's print setting file into the output.
void OutputSolvaneData(PDEV* pdev);
