// Commands whose work is not part of this version yet: choosing one tells
// the user so in an alert, never nothing at all.
#pragma once

#include "foundation/NotAvailable.h"
#include "platform/MacTypes.h"

// Befehlnichtverfuegbar (foundation/NotAvailable.h) with the text of the menu
// item, without its trailing ellipsis.
void Menuebefehlnichtverfuegbar(SInt16 menuId, SInt16 item);
