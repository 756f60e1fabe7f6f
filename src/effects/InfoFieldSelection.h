// The information fields about an image that several features show in a
// user-chosen order (browser previews, actions, printed captions): their
// names, and the dialog in which the user picks and orders them (DLOG 452).
//
// Field codes: 0 to 13 the general fields (string list 250), 100 to 118 the
// IPTC fields (string list 146), 200 to 290 the EXIF fields (string list 183).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Infoselection;

// The name of a field code: "IPTC: " and "EXIF: " before the names of those
// kinds; empty for a code of no kind.
void Getinfoseldescription(SInt32 code, Str255& text);

// Lets the user choose and order the fields of `liste`; changed only on OK.
// At most the 64 codes the record holds can be chosen.
void Selecttheinformation(Infoselection& liste);

namespace pv::effects {
// Every field code in the order of the list of all fields.
std::vector<SInt32> Alleinfofeldcodes();
// The code whose name is `name` (the last of the order above when several
// share it); -1 when none has it.
SInt32 Infofeldcodezuname(const Str255& name);
// Moves the row `von` before the row `vor` (the index after the row is
// taken out is one less when it came from above); the new index of the row.
SInt32 Zeileverschieben(std::vector<Str255>& zeilen, SInt32 von, SInt32 vor);
}  // namespace pv::effects
