// Commands whose work this version cannot do yet: the user is told so in an
// alert that names the command, instead of the command doing nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Message of string list 400: "“#” is not available in this version".
inline constexpr SInt16 kNichtverfuegbarmeldung = 458;

// Shows message 458 with the command's name (interactive context).
void Befehlnichtverfuegbar(const Str255& befehl);

namespace pv::standins {
// The commands the alert above named since the last clearing (at most
// 1,000), for the tests that walk every menu item.
std::vector<std::string> NotAvailableTold();
void ClearNotAvailableTold();

// What a stand-in of an interactive command does: records its call in the
// stand-ins' log (foundation/StandInCallLog.h) with the record and, as text,
// its arguments separated by commas ("0,1"), then tells the user that the
// command (its name as the menu shows it) is not available.
void NotBuilt(const char* routine, const char* command, const void* record, std::initializer_list<SInt32> args = {});
// The same without the alert, for routines that a command calls among other
// work (they only record their call).
void Record(const char* routine, const void* record, std::initializer_list<SInt32> args = {});
}  // namespace pv::standins
