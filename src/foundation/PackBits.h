// PackBits run-length decoding (TIFF compression 32773, the Macintosh
// PackBits scheme): a header byte n below 128 copies the next n + 1 bytes; a
// header byte above 128 repeats the next byte 257 - n times; 128 is skipped.
#pragma once

#include "platform/MacTypes.h"

// Expands runs from quelle[quellposition] into ziel[ausgabeindex] until
// ausgabeindex reaches `anzahl` (the destination's size) or the source ends
// at `quelllaenge`. Both positions are advanced. Bytes beyond `anzahl` are
// not written (the rest of a run that crosses the end is dropped) and no
// byte at or beyond `quelllaenge` is read; a run cut by the end of the source
// delivers what it has. True when the destination was filled.
bool Pv_unpackbits(const UInt8* quelle, UInt8* ziel, SInt32 anzahl, SInt32& quellposition, SInt32& ausgabeindex,
                   SInt32 quelllaenge);
