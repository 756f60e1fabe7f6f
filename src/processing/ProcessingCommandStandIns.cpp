#include "processing/AlphaWindow.h"
#include "processing/CopyAs.h"

#include "foundation/NotAvailable.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;

void Alphakanal(Bildrec* bild, SInt32 zeigen) { NotBuilt("Alphakanal", "Show Alpha Channel", bild, {zeigen}); }
void Kopierenals(Bildrec* bild) { NotBuilt("Kopierenals", "Copy As", bild); }

