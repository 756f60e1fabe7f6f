/*
 * Answers the two disc commands of the browser by handing NotBuilt the routine's name, the
 * command's title and the browser it was called for. Neither routine reads or changes the browser
 * record itself.
 */
#include "browser/BigPreview.h"
#include "browser/BrowserComments.h"
#include "browser/BrowserCrop.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/Captions.h"
#include "browser/DcfExport.h"
#include "browser/DropList.h"
#include "browser/ExportsRenaming.h"
#include "browser/Favourites.h"
#include "browser/FileCommands.h"
#include "browser/FlatView.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/IptcEditing.h"
#include "browser/IptcPanel.h"
#include "browser/Labels.h"
#include "browser/PictureFrameExport.h"
#include "browser/RotatingFiles.h"
#include "browser/SmallServices.h"
#include "prefs/SmallDialogs.h"
#include "printing/CatalogueSheets.h"

#include "foundation/NotAvailable.h"
#include "platform/files/Files.h"

using pv::standins::NotBuilt;

// The first text repeats the routine's name and the second words the command, so both have to be
// kept in step when either is renamed.
void Exporttoast(Browserrec* browser) { NotBuilt("Exporttoast", "Export to Disc Burning", browser); }
void Exportdisclabel(Browserrec* browser) { NotBuilt("Exportdisclabel", "Export Disc Label", browser); }
