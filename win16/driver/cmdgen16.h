// The 16-bit command generator's job, page and document calls that the job
// control makes. They write nothing until the 16-bit command generator
// exists; ps_sendpage already marks the page layout due, as the generator will.
#pragma once

struct PDEVICE;

void ps_startdoc(PDEVICE* pdev);
void ps_pagelayout(PDEVICE* pdev);
void ps_sendpage(PDEVICE* pdev);
void ps_enddoc(PDEVICE* pdev);
