// The IPTC information dialog (IptcDialog.cpp): the IPTC record of an image
// or of browser files, edited over six pages of fields, with templates, the
// font of the fields and, in the browser's stepping form, Previous and Next.
//
// The dialog edits a copy of the record: the caller's record changes only
// when the dialog is left with OK, Next or Previous, so Cancel leaves it
// exactly as it was (page switches and template loads included).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

// Runs the dialog on the record in `iptc` (nil: a new record with urgency
// none is made and handed back, also on Cancel). `mehrere`: the several-files
// form, with a checkbox beside each field (the "ipct array" flags). Previous
// and Next show only when one of them is possible. `schritt` becomes +1 for
// Next, -1 for Previous, else 0; `geaendert` tells whether the record now
// differs from the one passed in (any field, urgency and date included) or a
// template was loaded. True for OK, Next and Previous.
bool Iptcfileinfo(Handle& iptc, bool mehrere, bool zurueckmoeglich, bool weitermoeglich, SInt32& schritt,
                  bool& geaendert, bool optionenzeigen);

// A new record holding copies of every field of the record (nil for nil).
Handle Iptckopieren(Handle iptc);
// Whether two records hold the same values (nil counts as empty).
bool Iptcgleich(Handle a, Handle b);

// A list field's text split into elements: at ";", leading spaces skipped,
// trailing spaces cut, empty elements dropped, each element at most 255
// bytes and, unless `ohnegrenze`, at most `grenze` bytes. `gekuerzt` tells
// whether an element was cut to the limit.
std::vector<std::string> Iptclisteteilen(const std::string& text, std::size_t grenze, bool ohnegrenze, bool& gekuerzt);
