// The NT driver's side of the colour tables: the context of the shared
// builders filled from the PDEV, the colour table file opened through the
// engine's module loader, and MakeColorTable and MakeDitherPattern over the
// PDEV's tables.
#pragma once
#include "platform/nt/windef.h"
#include "render/raster/colortable.h"

struct PDEV;

// The builders' context from the job's settings and raster set-up.
void FillColorTableCtx(const PDEV* pdev, COLORTABLECTX* ctx);
// The black, conversion tables and BlackPoint of the PDEV as the builders
// fill them (a conversion table the job did not take is null).
void PdevColorTables(PDEV* pdev, COLORTABLES* t);

// Tone, black and conversion tables of the surface by the job's case; FALSE
// when the colour table file or the ICC data cannot be read. Sets the
// PDEV's tables-filled flag when it filled the conversion tables; releases
// the file's copy before it returns.
BOOL MakeColorTable(PDEV* pdev);
// Copies the first 12,864 bytes of the file named by ColorTableFileName into
// pColorTableFile, with 64 zeroed bytes behind them; FALSE when the name is
// refused, the file cannot be loaded or mapped, is shorter, or no memory.
BOOL ReadColorTable(PDEV* pdev);
// The four conversion tables from pColorTableFile, BlackTable and BlackPoint.
BOOL MakeColorConvertTable(PDEV* pdev);
// The threshold matrix of the job's Dithering.
void MakeDitherPattern(PDEV* pdev);
