// Text file conversion and assignment files (batch codes 9 and 10): the
// character-set and line-end conversion of text files into copies in the
// destination, and the fixed-record data file "ZUORD.DAT" built from an
// assignment list (a text file whose name begins with "ZUORD.").
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Textdateikonvertieren(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel, bool nurzeilenenden);
// Always false: the run ends after the list. A file named ZUORD.DAT in the
// destination is asked about first (the batch record's answers).
bool Zuordnungsdateierzeugen(Mfdateirec* eintrag, const FSSpec& ziel, Mfrec* mf = nullptr);

// Reads one line of an assignment list from `position` (left at the start
// of the next line): fields 1 to 4 with `vierfelder`, else fields 2 and 3
// only. Each field runs to the next TAB, CR, LF or the end and holds at most
// 255 characters.
void Zuordnungszeilelesen(std::string_view text, std::size_t& position, std::string& feld2, std::string& feld3,
                          std::string& feld1, std::string& feld4, bool vierfelder);

namespace pv::batch {

// One record of "ZUORD.DAT" (8,933 bytes): fields padded with blanks, the
// file data with zero bytes.
inline constexpr std::size_t kZuordnungssatz = 8933;
inline constexpr std::size_t kZuordnungsdaten = 8664;
std::string Zuordnungssatz(std::string_view feld1, std::string_view feld3, std::string_view feld4,
                           std::string_view daten);

// The byte conversions of the two functions over a whole text: line ends
// only (0 CR, 1 LF, 2 CR LF), or source kind and target kind (0 to 4) with
// the character table (entry i: the Mac Roman byte of the foreign byte i).
std::string Zeilenendenumwandeln(std::string_view text, SInt32 zeilenende);
std::string Zeichenumwandeln(std::string_view text, SInt32 quellart, SInt32 zielart, std::string_view tabelle);
// The character table: the resource 'page' 128 when there is one, else
// the table of this program (Latin-1 to Mac Roman).
std::string Zeichentabelle();

}  // namespace pv::batch
