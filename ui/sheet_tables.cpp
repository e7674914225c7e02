// The sheet's fixed tables: the procedure of each page slot and the page
// templates of each TemplateGroup of the model database.
#include "ui/resource_ids.h"
#include "ui/sheets.h"

const DLGPROC Procs[KV_PAGE_SLOTS] = {
    PendingPageProc,  // Paper
    PendingPageProc,  // Options
    PendingPageProc,  // Cut
    PendingPageProc,  // Graphics
    PendingPageProc,  // Colour
};

const WORD Templates[KV_TEMPLATE_GROUPS][KV_PAGE_SLOTS] = {
    {3000, 3001, 0, 0, 0},           // 0: pen and cutting plotters
    {3200, 3201, 0, 0, 0},           // 1
    {3200, 3203, 0, 3401, 3501},     // 2
    {3300, 3301, 0, 0, 0},           // 3
    {3300, 3304, 0, 3400, 3500},     // 4
    {3302, 3303, 0, 0, 0},           // 5
    {3302, 3305, 0, 3400, 3500},     // 6
    {3302, 3305, 0, 3401, 3500},     // 7
    {3000, 3050, 0, 0, 0},           // 8
    {3200, 3204, 0, 3402, 3501},     // 9
    {3200, 3205, 0, 3402, 3501},     // 10
    {3306, 3307, 0, 3401, 3501},     // 11
    {3200, 3206, 0, 3401, 3501},     // 12
    {3306, 3308, 0, 3404, 3502},     // 13
    {3309, 0, 0, 3405, 3500},        // 14: TIFF output
    {3200, 3207, 0, 3402, 3503},     // 15
    {3306, 3308, 0, 3404, 3504},     // 16
    {3200, 3410, 3411, 3412, 3505},  // 17: print-and-cut, family 19
    {3200, 3420, 3411, 3421, 3506},  // 18: print-and-cut, family 20
    {3311, 3312, 0, 3400, 3500},     // 19
};
