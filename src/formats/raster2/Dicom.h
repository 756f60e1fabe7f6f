// The medical image reader's own routines beside its entry in
// Raster2Readers.h (Dicomauspacken).
#pragma once

#include "platform/MacTypes.h"

// Builds the tag dictionary ('TEXT' 200) when it is not built yet: it is
// built once per run, by whichever thread asks first, and kept to the end.
void Dicom_init();

namespace pv::dicom {
// The number of entries in the tag dictionary (built first when needed).
SInt32 DictionaryCount();
// Whether files this reader cannot decode go to the outside converter (on
// by default; the fuzz target turns it off, so that no input starts a tool).
void SetConverterEnabled(bool enabled);
}  // namespace pv::dicom
