// The short settings dialog (DLOG 4034) with the most used preferences: how
// images open, the tool palette, the footer, the camera check, the units,
// number sorting, the Mac file extras, slideshow timing and transition, the
// reduced sets of save formats and contextual-menu entries, and three browser
// and save options. Item 27 keeps the values and opens the full preferences
// dialog on the page last shown. Also shown for the show-preferences event.
#pragma once

#include "platform/MacTypes.h"
#include "prefs/Parameterrec.h"

void Standardeinstellungen();

namespace pv::prefs {
// The save formats offered while "display standard formats" is on.
inline constexpr SInt16 kStandardFormats[] = {1, 3, 4, 9, 11, 12, 15, 26, 69, 73};
// The contextual-menu entries kept while "display basic ctx" is on.
inline constexpr SInt16 kBasicContextEntries[] = {4, 9, 10, 13, 14, 22, 23, 30, 34};
// Byte offset of the switch for the Mac file extras in the save settings.
inline constexpr SInt32 kSaveExtrasSwitch = 176;

// Switches the standard set of save formats on (the user's own set is kept)
// or off (the user's own set comes back).
void ApplyStandardFormats(bool on);
// Leaves only the basic contextual-menu entries on, or switches all on.
void ApplyBasicContextEntries(Parameterrec& p, bool on);
}  // namespace pv::prefs
