// The small dialogs and file commands behind buttons of the preference
// pages: the EPS import options (DLOG 4013), the browser colours (DLOG 4015)
// and loading and saving the character-set conversion table as a 'GEMX'
// file (the table's 512 bytes in its data fork). All change the main record
// at once; Cancel of the preferences dialog puts the record back.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

void Epsoptionendialog();
void Browserfarbendialog();
void Konvertierungstabelleladen();
void Konvertierungstabellesichern();

namespace pv::prefs {
// Marks every browser window for redrawing (new colours).
void InvalBrowsers();
inline constexpr SInt32 kConversionTableBytes = 512;
// Takes the bytes of a conversion-table file into the table: at most 512
// bytes, a shorter file replacing only the first entries. The number of
// bytes taken.
std::size_t ReadConversionTable(const UInt8* data, std::size_t size, UInt16 (&table)[256]);
// The font number that entry n of the table names; -1 for an entry outside
// the table or a number outside 0 to 255.
SInt32 ConversionTableFont(const UInt16 (&table)[256], SInt32 n);
}  // namespace pv::prefs
