// The core raster writers: BMP, PNG and GIF (with its compressed variant),
// and the GIF comment helpers.
//
// Every writer follows the writer contract of the save routine: it takes the
// image record, the source pixel buffer with its width and height (the
// image's own buffer, the selection's, a tile or a converted copy), the
// target file, its own extras, the report mode (0 interactive, 1 batch,
// 2 slideshow, 4 browser; handed unchanged to every alert) and the progress
// record (nil when there is none). It creates the file at the target with
// the creator 'PXVN' and the format's file type (Dateianlegenundoeffnen, so
// the old file stays untouched until the new one is complete) and returns
// true only when the file was written completely and the user did not stop.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// ---- BMP (save code 9). `windowstyp` true writes the file type 'BMP ',
// false '.bMp'.
bool Bmpeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, bool windowstyp,
                  SInt32 modus, Prozentdialogrec* prozent);
// The BMP parameters of a pixel buffer: header size (file header, info
// header and colour table), bits per pixel written, the source's row bytes,
// the bits of the source depth and the padded row size in the file. A 32-bit
// source gives 24 bits (Bmpeinpacken writes 32 when the image has an alpha
// buffer); a depth other than 1, 2, 4, 8, 16 and 32 gives all zeros.
void Bmpdatenberechnen(GWorldPtr quelle, SInt32 breite, SInt16 unbenutzt, SInt32& kopfgroesse, SInt16& tiefe,
                       SInt32& zeilenbytes, SInt16& bits, SInt32& bmpzeilengroesse);
// The same for the image's own bitmap writers: a 32-bit source of an image
// with an alpha buffer is written at 32 bits.
void Bmpdatenmitalpha(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32& kopfgroesse, SInt16& tiefe,
                      SInt32& zeilenbytes, SInt16& bits, SInt32& bmpzeilengroesse);
// Builds the headers in `kopfpuffer` (at least kopfgroesse + 14 bytes) and
// writes them to the open file in one block; `dateiposition` grows by the bytes written. `version` 0 Windows,
// 1 OS/2 bitmap array; without `mitdateikopf` only the info header and the
// colour table (a metafile's bitmap record). `methode` 1 is run-length
// encoding. False when the write failed.
bool Bmpkopfsichern(Bildrec* bild, Ptr kopfpuffer, SInt32 kopfgroesse, SInt16 datei, SInt32 breite, SInt32 hoehe,
                    SInt16 tiefe, SInt32 zeilenbytes, SInt16 bits, SInt32 bmpzeilengroesse, GWorldPtr quelle,
                    SInt32& dateiposition, SInt32 version, bool mitdateikopf, SInt32 methode, SInt32 modus,
                    Prozentdialogrec* prozent);
// Writes the pixel rows, bottom row first, through `arbeitspuffer` (at least
// breite x 4 + 2 bytes); true when every write succeeded and the user did
// not stop.
bool Bmpdatensichern(Bildrec* bild, Ptr arbeitspuffer, SInt16 datei, SInt32 breite, SInt32 hoehe, SInt16 tiefe,
                     SInt32 zeilenbytes, SInt16 bits, SInt32 bmpzeilengroesse, GWorldPtr quelle,
                     SInt32& dateiposition, SInt32 methode, SInt32 modus, Prozentdialogrec* prozent);

// ---- PNG (save code 26).
bool Pngeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// Deflates `quelllaenge` bytes in one call (default level, zlib format) into
// `ziel` of `zielkapazitaet` bytes; `komprimiertlaenge` is the number of
// bytes produced. False when the stream did not finish in the target (too
// small) or zlib failed.
bool Zkomprimieren(const UInt8* quelle, UInt8* ziel, SInt32 quelllaenge, SInt32& komprimiertlaenge,
                   SInt32 zielkapazitaet, SInt32 modus, Prozentdialogrec* prozent);

// ---- GIF (save code 4, `gif` true) and its compressed variant "JIF99a"
// (save code 51, `gif` false). `einzelbild`: a multi-frame document is
// written as its current picture only; `animationsstart`: the image is the
// first frame of an animation that Gifanimationhinzufuegen extends.
bool Gifeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, bool einzelbild,
                  bool animationsstart, bool gif, SInt32 modus, Prozentdialogrec* prozent);
// Appends the image's pixel buffer as one more frame to an existing GIF.
bool Gifanimationhinzufuegen(Bildrec* bild, FSSpec ziel, bool gif, SInt32 modus, SInt32 schirmbreite,
                             SInt32 schirmhoehe);
// Writes a comment extension (33, 254, sub-blocks, 0) at `position` of
// `block` and advances the position; each carriage return of the comment is
// followed by a line feed. Nothing for a nil or empty handle. `kapazitaet`
// is the size of the block: a comment that would not fit is cut so that
// nothing is written beyond it.
void Gifkommentarsichern(Ptr block, SInt32& position, SInt32 kapazitaet, Handle kommentar);
// Replaces the comments before the first image of an existing GIF file by
// the given one (none for an empty handle). 0, or -108 when the file cannot
// be read or memory is short, or the status of writing the file.
OSErr Kommentaringifeinfuegen(const FSSpec& datei, Handle kommentar);
// True for data with a GIF signature; the comments before the first image
// are then appended to the image's comment.
bool Isteseingif(Bildrec* bild, const UInt8* daten, SInt32 laenge);
