// What the CGM and WPG readers share: their texts (the 'STR#' list of this
// module) and the metafile import limits.
#pragma once

#include "foundation/ProgressDialog.h"
#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "prefs/Parameterrec.h"

struct Bildrec;

namespace pv::cgmwpg {

inline constexpr SInt16 kTexte = 31420;
inline constexpr SInt16 kTextcgmformat = 1;
inline constexpr SInt16 kTextcgmmessen = 2;
inline constexpr SInt16 kTextcgmzeichnen = 3;
inline constexpr SInt16 kTextnichtgezeichnet = 4;
inline constexpr SInt16 kTextkeinvdctyp = 5;
inline constexpr SInt16 kTextwpgformat = 6;
inline constexpr SInt16 kTextwpgmessen = 7;
inline constexpr SInt16 kTextwpgzeichnen = 8;

// Message of list 400: the file is damaged and cannot be read.
inline constexpr SInt16 kMeldungunlesbar = 601;

// Largest width and height of an imported drawing: the preferences, or
// 2,000 pixels where one is not set.
inline constexpr SInt32 kImportvorgabe = 2000;
inline double Importbreite(const Parameterrec& p) {
    return p.Openmaximummetafileimportsize > 0 ? p.Openmaximummetafileimportsize : kImportvorgabe;
}
inline double Importhoehe(const Parameterrec& p) {
    return p.Openmetafilemaxy > 0 ? p.Openmetafilemaxy : kImportvorgabe;
}

void Textholen(SInt16 item, Str255& text);
// The image's pixel buffer of its width, height and depth with its
// palette; beyond the pixel ceiling or 32,767 pixels a side it is not made.
// On failure the status is reported for the file name and nothing is left.
SInt32 Bildpuffermachen(Bildrec* bild, const Str255& dateiname, SInt32 modus);
void Infotitel(Prozentdialogrec* prozent, SInt16 item);

}  // namespace pv::cgmwpg
