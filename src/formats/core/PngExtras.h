// Three small companions of the PNG reader and writer: an XMP packet put
// into an existing PNG file, the web clip icon writer (save code 83) and
// the preview picture of SketchUp models (declared with the readers,
// `Skpauspacken` in LaterCoreReaders.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Puts the XMP packet into the PNG file as its "XML:com.adobe.xmp" iTXt
// chunk: in place of an existing one, else right behind the header chunk;
// other chunks stay. The file is rewritten in place and cut to its new
// length. 0 also when nothing was done because the packet is nil; the status
// of opening, reading, writing or closing the file; paramErr for a file
// that is not a PNG (left untouched).
OSErr Iptcinpngeinfuegen(const FSSpec& datei, Handle xmp);

// Writes the image as a square PNG web clip icon of 57 pixels (129 with
// "open webclip" on): the centred square of the pixel buffer, scaled, at
// 72 pixels per inch (the image's own resolution is kept). The writer
// contract of CoreWriters.h; width and height are not used.
bool Webclipeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                      Prozentdialogrec* prozent);
