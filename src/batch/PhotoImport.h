// The photo import utility (PhotoImport.cpp): photos of a source folder
// copied under numbered names into a new folder named after three words,
// with reduced copies in "compressed", a PDF contact sheet of the folder and
// an optional report of chosen photos with a contact sheet of its own.
// The catalog texts and layout settings it sets for its sheets are put back
// when it ends; the folders and words it asked for stay for the next run.
#pragma once

#include "platform/MacTypes.h"

void Imageimportutility();

namespace pv::batch {
// Rows of the report grid (two photos a row).
SInt16 Importberichtzeilen(SInt32 anzahl);
}  // namespace pv::batch
