// Commands whose work this version cannot do: the user is told so in an
// alert that names the command, instead of the command doing nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Message of string list 400: "“#” is not available in this version".
inline constexpr SInt16 kNichtverfuegbarmeldung = 458;

// Shows message 458 with the command's name (interactive context).
void Befehlnichtverfuegbar(const Str255& befehl);

namespace pv::notavailable {
// The commands the alert above named since the last clearing (at most
// 1,000), for the tests that walk every menu item.
std::vector<std::string> Told();
void ClearTold();
}  // namespace pv::notavailable
