// Reading and writing numbers, strings and text lines in a memory block at
// a running position.
//
// A reader holds the whole input file in memory (followed by 8,192 zero
// bytes) and walks it with a signed 32-bit byte position; writers build their
// output in a block of their own the same way. Every routine here reads or
// writes at `pos` and leaves it just behind what it read or wrote.
//
// The fixed-width reads and writes do not look at the block's length: the
// caller checks the length before it reads a structure (readers) or
// allocates the block for its largest output (writers). The text routines
// take a limit and stop at it. Names with "intel" are little-endian, names
// with "tiff" take a flag (true: little-endian, "II"), the others are
// big-endian. Where noted, a nil block reads as 0 and leaves `pos` alone.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// ---- Fixed-width reads
UInt8 Rambytelesen(const char* puffer, SInt32& pos);                         // block required
SInt16 Ramintegerlesen(const char* puffer, SInt32& pos);                     // nil gives 0
SInt16 Ramintelintegerlesen(const char* puffer, SInt32& pos);                // nil gives 0
SInt16 Ramtiffintegerlesen(const char* puffer, SInt32& pos, bool intel);     // nil gives 0
UInt16 Ramunsigendintegerlesen(const char* puffer, SInt32& pos);             // block required
UInt16 Ramtiffunsignedintegerlesen(const char* puffer, SInt32& pos, bool intel);  // block required
SInt32 Ramlongintlesen(const char* puffer, SInt32& pos);                     // nil gives 0
SInt32 Ramintellongintlesen(const char* puffer, SInt32& pos);                // nil gives 0
SInt32 Ramtifflongintlesen(const char* puffer, SInt32& pos, bool intel);     // nil gives 0
UInt32 Ramunsignedlongintlesen(const char* puffer, SInt32& pos);             // block required
UInt32 Ramintelunsignedlongintlesen(const char* puffer, SInt32& pos);        // block required
// IEEE 754 single (4 bytes) widened to double, and double (8 bytes).
void Ramshortdoubleholen(const char* puffer, SInt32& pos, double& wert);     // nil gives 0.0
void Ramtiffshortdoubleholen(const char* puffer, SInt32& pos, double& wert, bool intel);
void Ramdoubleholen(const char* puffer, SInt32& pos, double& wert);
void Ramtiffdoubleholen(const char* puffer, SInt32& pos, double& wert, bool intel);

// ---- Fixed-width writes (values wider than the field keep their low bytes)
void Rambyteschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramunsignedintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramintelintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramunsignedintelintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramtiffintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel);
void Ramtiffunsignedintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel);
void Ramlongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramintellongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert);
void Ramunsignedintellongintschreiben(Ptr puffer, SInt32& pos, UInt32 wert);
void Ramtifflongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel);
void Ramcrschreiben(Ptr puffer, SInt32& pos);
void Ramlfschreiben(Ptr puffer, SInt32& pos);
void Ramcrlfschreiben(Ptr puffer, SInt32& pos);
void Ramrgbrec8bitschreiben(Ptr puffer, SInt32& pos, const RGBColor& farbe);       // red, green, blue
void Ramintelrgbrec8bitschreiben(Ptr puffer, SInt32& pos, const RGBColor& farbe);  // blue, green, red
void Ramrgbschwarz8bitschreiben(Ptr puffer, SInt32& pos);

// ---- Strings and blocks
void Ramstrlesen(const char* puffer, SInt32& pos, SInt16 anzahl, Str255& text);
void Ramcstrlesen(const char* puffer, SInt32& pos, SInt16 anzahl, Str255& text, bool& terminiert);
void Ramstr255lesen(const char* puffer, SInt32& pos, Str255& text);
void Ramstr255schreiben(Ptr puffer, SInt32& pos, const Str255& text);
void Ramstrschreiben(Ptr puffer, SInt32& pos, ConstStr255Param text);
void Ramlongintstrschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool leerzeichen);
void Rampalettesichern(Ptr puffer, SInt32& pos, const RGBColor* palette, SInt16 anzahl);
void Ramhandleschreiben(Ptr puffer, SInt32& pos, Handle block);

// ---- Text (each stops at its limit)
SInt32 Intholen(const char* puffer, SInt32& pos, SInt32 laenge);
SInt32 Ramintegerausptrholen(const char* puffer, SInt32& pos, SInt32 laenge);
SInt32 Crlfsuchen(const char* puffer, SInt32& pos, SInt32 laenge);
void Ramstrcrlflesen(const char* puffer, SInt32& pos, Str255& zeile, SInt32 ende);
void Ramzeilelesen(const char* puffer, SInt32& pos, Str255& zeile, SInt32 laenge);
Boolean Ramstringsuchen(const char* puffer, SInt32& pos, const Str255& muster, SInt32 ende, SInt32 maximum);
Boolean Stringsuchen(const char* puffer, SInt32& pos, SInt32 laenge, const Str255& muster);
