// The interface driver's resource directory: strings and templates of their
// own files, the paper preview bitmaps (130 x 140, ids of PaperImageID) and
// the icons; registered for this image from a static object.
#include "ui/resources.h"

namespace {

#define BITMAP(id)                                                                                                     \
    {                                                                                                                  \
        id, IDB_PAPER_CX, IDB_PAPER_CY                                                                                 \
    }

const KVRES_BITMAP kBitmaps[] = {
    BITMAP(6000), BITMAP(6001), BITMAP(6002), BITMAP(6003), BITMAP(6004), BITMAP(6005), BITMAP(6006), BITMAP(6007),
    BITMAP(6010), BITMAP(6011), BITMAP(6012), BITMAP(6013), BITMAP(6014), BITMAP(6015), BITMAP(6016), BITMAP(6017),
    BITMAP(6020), BITMAP(6021), BITMAP(6022), BITMAP(6023), BITMAP(6024), BITMAP(6025), BITMAP(6026), BITMAP(6027),
};
const WORD kIcons[] = {IDI_PORTRAIT, IDI_LANDSCAPE, IDI_PRINTER};

}  // namespace

const KVRES_DIRECTORY UiResourceDirectory = {UiStrings, UiStringCount,
                                             UiDialogs, UiDialogCount,
                                             kBitmaps,  sizeof kBitmaps / sizeof kBitmaps[0],
                                             kIcons,    sizeof kIcons / sizeof kIcons[0]};

namespace {

KvResourcesAutoRegister g_registration(&UiResourceDirectory);

}  // namespace
