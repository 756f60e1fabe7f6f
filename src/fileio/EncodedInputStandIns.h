// Stand-ins for the decoders of encoded input (MacBinary, MIME mail, base64,
// yEnc, uuencode) until they are built. Each would recognise its encoding in
// the data, write the decoded file into the temporary folder and point the
// caller's FSSpec at it. Until then every one records its call
// (windows/WindowStandIns.h) and answers "not encoded", so the file is read
// as it is. The decoders' own issue replaces them with the routines of the
// same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Prozentdialogrec;

Boolean Macbinaryauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Base64auspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Yencauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Uuencodeauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
// MIME mail: `ordner` receives the folder of the decoded parts and `teile`
// the number of image parts; with `octetstreamnehmen` octet-stream parts
// count as images (the web-archive reader).
Boolean Mimetesten(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                   bool octetstreamnehmen, FSSpec& ordner, SInt32& teile);
