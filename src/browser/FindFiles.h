// The find-files dialog: a list of criteria rows (kind, operator, text; up
// to 30, rows added and removed in the running dialog) and the search
// options; OK runs the file search (FlatView.h) on the browser. The last
// criteria are kept in G_searchrec and shown again next time.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "records/BrowserSettings.h"

struct Browserrec;

void Browserfilessuchen(Browserrec* browser);

namespace pv::browser::findfiles {

inline constexpr SInt32 kZeilenhoechstens = 30;

// One row as the dialog reads it: the text of a size row is kilobytes
// (negative as 0), of an extension row without a leading ".", of a date row
// the day (the system's short date form, or YYYY-MM-DD) at 0:00:01.
Suchkriterium Zeilelesen(SInt32 art, SInt32 op, const std::string& text);

// The rows after the remove button of row r (rows after it move up), and
// after the add button of row r (a row of kind 1, operator 1 and no text
// after it; at the end of two or more rows, the next kind up to 9).
void Zeileentfernen(Searchrec& rec, SInt32 r);
void Zeilehinzufuegen(Searchrec& rec, SInt32 r);

// The operator list (1..5) of a kind, and the number of its operators.
SInt32 Operatorliste(SInt32 art);

}  // namespace pv::browser::findfiles
