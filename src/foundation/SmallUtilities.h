// Small utilities: the ignore lists of names that folder reading and the
// browser search skip, date and time texts, the Google Earth tour speeds, a
// full-circle arc tangent, the page counter of multi-page readers, the tests
// that tell how an animated image is stepped, font metrics and the removal of
// a resource.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"
#include "records/Globals.h"

// Rebuild ignore list 1, 2 or 3 from a text of words separated by blanks;
// each word is kept upper case without diacritical marks, cut to 15
// characters, at most 128 words.
void Ignorelistgenerieren(const Str255& text);
void Ignorelist2generieren(const Str255& text);
void Ignorelist3generieren(const Str255& text);
// The same for any list record.
void Ignorelisteaufbauen(const Str255& text, Ignorelistrec& list);

// Date and time texts of a local date-time in seconds since 1 January 1904.
// Date forms: 0 short, 1 long, 2 abbreviated.
void Prvdatestring(UInt32 seconds, SInt16 form, Str255& text);
void Prvtimestring(UInt32 seconds, bool withSeconds, Str255& text);
void Prvlongdatestring(SInt64 longDateTime, SInt16 form, Str255& text);
// The current local date-time in seconds since 1 January 1904.
UInt32 Prvcurrentseconds();

// The speeds offered for Google Earth tours: at most 32.
inline constexpr SInt32 kSpeedlistMax = 32;
struct Speedlistrec {
    SInt32 anz = 0;
    double speed[kSpeedlistMax] = {};
};
// Parses a text of blank-separated real numbers (at most 32 are kept).
void Googleearthspeedarrerzeugen(const Str255& speedsText, Speedlistrec& list);
// A new submenu (a free dynamic id, empty title, in the menu list) with one
// item per speed, written with two decimals and a "." ("1.50"); nil when no
// menu id is free.
void Googleearthspeedmenuerzeugen(const Speedlistrec& list, MenuRef& menu);

// The angle of the point (x, y) in radians, 0 up to 2 pi, counter-clockwise
// from the x-axis; 0 for the origin.
double Arctan2(double y, double x);

// Page counter of a multi-page read (owned by the caller).
struct Seitenzaehlerrec {
    bool aktiv = false;
    SInt32 seite = 0;
    SInt32 anzahl = 0;
};
// Mode 1 gives the next page (0 on the first call, which activates the
// counter); any other mode ends the read and gives the last page reached.
SInt32 SeitenNummerHolen(SInt32 pageCount, SInt32 mode, Seitenzaehlerrec* state);

// How an animated image of the given animation kind is stepped: frames kept
// like GIF frames; and steppable forwards and backwards.
bool Filmworkslikegif(OSType animationKind);
bool Filmsupportfwdbackwd(OSType animationKind);

// Metrics of the current port's font.
SInt16 Textgrundlinieholen();
SInt16 Texthoeheholen();

// Removes a resource from the current resource file and disposes of its
// handle; noErr when it is not there; on a removal error the handle is kept
// and the error returned.
OSErr Resourceloeschen(ResType type, SInt16 id);
