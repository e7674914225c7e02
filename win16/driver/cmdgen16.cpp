// Placeholders of the 16-bit command generator's job calls: noted in the job
// trace, no bytes written.
#include "win16/driver/cmdgen16.h"

#include "win16/driver/pdevice.h"
#include "win16/raster/jobtrace16.h"

void ps_startdoc(PDEVICE*) { JobTrace16Note(JC_STARTDOC); }

void ps_pagelayout(PDEVICE*) { JobTrace16Note(JC_PAGELAYOUT); }

void ps_sendpage(PDEVICE* pdev)
{
    JobTrace16Note(JC_SENDPAGE);
    pdev->PageFlags |= PF_PlotModeDue;
}

void ps_enddoc(PDEVICE*) { JobTrace16Note(JC_ENDDOC); }
