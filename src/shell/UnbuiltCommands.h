// Commands whose work is not part of this version yet: choosing one tells
// the user so in an alert, never nothing at all.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Shows message 463 ("“#” is not available in this version of Pixvane.")
// with the command's name.
void Befehlnichtverfuegbar(const Str255& befehl);
// The same with the text of the menu item (without its trailing ellipsis).
void Menuebefehlnichtverfuegbar(SInt16 menuId, SInt16 item);

namespace pv::shell {
inline constexpr SInt16 kNichtverfuegbarMessage = 463;
}  // namespace pv::shell
