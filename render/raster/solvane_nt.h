// The NT driver's side of the print setting file readers: the job's file
// mapped through the library's loader, its print-mode or plot-mode block
// read by the shared readers, and the block's place or values kept in the
// PDEV for the job header.
#pragma once
#include "platform/nt/windef.h"

struct PDEV;

// Family 15: where the print-mode block of the job's quality lies
// (PrintModeOffset, PrintModeTextSize, PrintModeDataSize); FALSE when the
// file cannot be had or the block cannot be read.
BOOL ReadSolvane(PDEV* pdev);
// Family 19: the plot-mode block of the job's ink, quality, print method and
// pass (PlotModePass, PlotModeDirection, PlotModeName, PlotModeValue);
// FALSE when the file cannot be had or the block cannot be read.
BOOL ReadPlotMode(PDEV* pdev);
