// Texts of the catalogue sheets.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

namespace pv::katalog {

inline constexpr SInt16 kMeldungzellezuklein = 263;  // message of list 400: a cell of 0 or less
inline constexpr SInt16 kPsbits = 54;                // program string: " bits" after the depth
inline constexpr SInt16 kPsjobname = 262;            // program string: the print job's name
inline constexpr SInt16 kPsordnerprompt = 1023;      // program string: prompt of the folder chooser

// Items of 'STR#' 31660.
inline constexpr SInt16 kKatalogtexte = 31660;
enum : SInt16 {
    kKtErsetzenfrage = 1,    // ^0 the file name
    kKtErsetzen = 2,
    kKtAbbrechen = 3,
    kKtGestoppt = 4,
    kKtGestopptseiten = 5,   // ^0 pages kept
    kKtFortschritt = 6,      // ^0 page, ^1 cells, ^2 images, ^3 bytes parked
    kKtTitel = 7,
};

void Katalogtext(SInt16 index, Str255& text);
// Replaces ^0, ^1 ... by the texts (UTF-8 given, Mac Roman result).
void Platzhalterfuellen(Str255& text, std::initializer_list<std::string> werte);

}  // namespace pv::katalog
