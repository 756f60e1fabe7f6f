// Keyboard control of a one-column list: page keys scroll, the arrows move
// the single selection, typed characters select by type-ahead. Cells hold a
// handle to a row record (Mfzelle) whose kind and name type-ahead reads.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Lists.h"

// One key press (the event message: key code in bits 8 to 15, character in
// bits 0 to 7) for the list.
void Tasteinliste(UInt32 message, ListHandle liste);

namespace pv::batch {
// The wait for the next key of type-ahead; tests replace it (nil restores
// the event queue). It returns the next key's message or 0 after 60 ticks.
using Naechstetaste = UInt32 (*)();
void SetTypeaheadKeySourceForTesting(Naechstetaste quelle);
}  // namespace pv::batch
