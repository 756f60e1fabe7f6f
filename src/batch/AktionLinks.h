// Internals of the action records' link slots (see Aktionen.cpp).
#pragma once

#include <cstddef>

#include "batch/Aktionen.h"

namespace pv::batch::detail {

// Drops the record's link (its registry entry, when the record owns it) and
// sets its slot to 0.
void ForgetLink(Aktionrec a);
// Sets the slot to 0 without looking at the registry: for records whose slot
// bytes came from outside (a file, the settings, a byte copy).
void ClearLinkSlot(Aktionrec a);
// Number of links held (for tests).
std::size_t LinkCount();

}  // namespace pv::batch::detail
