// Small services of the browser windows.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

void Browserdisposedrop(Browserrec* browser);

void Browsercopyscrolltext(Browserrec* browser);

// UTF-16 text of `bytelaenge` bytes (host order, or byte-swapped with
// `vertauscht`) as NUL-terminated UTF-8 in `puffer` (1,024 bytes); `laenge`
// is the number of bytes before the first NUL, 0 when the text is not valid
// UTF-16 or does not fit.
constexpr SInt32 kUtf8puffergroesse = 1024;
void GetUTF8FromUnicode(const void* text, SInt32 bytelaenge, char* puffer, SInt32& laenge, bool vertauscht);

// Appends the number in decimal, padded with leading zeros to at least
// `stellen` digits (none for a negative count).
void Addnummbertostring(Str255& text, SInt32 zahl, SInt32 stellen);
