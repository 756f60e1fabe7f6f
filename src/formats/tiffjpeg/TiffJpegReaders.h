// The readers of TIFF, JPEG, camera raw, PDF and the further formats of the same
// unit.
//
// Every reader follows the reader contract of the open routine: it fills the
// image record it is given and returns true when the record holds a complete
// image; it returns false when the data is not of its format (no message), or
// after it reported a failure in the given open mode. The buffer is the whole
// file followed by 8,192 zero bytes; readers given the buffer variable may
// replace or free it. Until a format's reader is written, its routine here
// records the call and returns false, so that recognition by content goes on.
#pragma once

#include "records/LoadOptions.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// ACE textures; content trial position 23
Boolean Aceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// AFP; load code 94; content trial position 167
Boolean Afp_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool& abgebrochen);

// Amber; load code 61; content trial position 171
Boolean Amberauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen);

// Casio camera; load code 89; content trial position 148
Boolean Camauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// KiSS CEL; load code 125; content trial position 105
Boolean Celauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent);

// Camera raw, Nikon raw, Fuji raw, DNG, Sony raw, Pentax raw, Olympus raw; load codes 104, 149, 173, 175, 177, 182,
// 166; content trial position 21
Boolean Dcrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen);

// DirectDraw surface; load code 185; content trial position 22
Boolean Ddsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// 3dfx textures; content trial position 69
Boolean Df3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// DJ1000; load code 112; content trial position 209
Boolean Dj1000auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent);

// DPX and Cineon; load code 132; content trial position 68
Boolean Dpxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent);

// OpenEXR; content trial position 26
Boolean Exrauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// Radiance HDR; load code 183; content trial position 25
Boolean Hdrauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// Hemera photo object; load code 124; content trial position 91
Boolean Hpiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// iPod thumbnails; load code 204; content trial position 17
Boolean Ithmbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei);

// Ricoh J6I; load code 85; content trial position 130
Boolean J6iauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// JPEG; load code 12; content trial position 45. `dateidaten`: the buffer is
// the open routine's copy of the file named by `datei` (the whole data fork),
// whose scan data may then be handed back to the system while the rows are
// decoded from the file itself (and is read back when the buffer is needed
// again).
Boolean Jfifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, bool fortschritt,
                      bool texte, SInt32 startposition, SInt32 modus, Prozentdialogrec* prozent, bool vorschau,
                      SInt32 maxbreite, SInt32 maxhoehe, bool dateidaten = false);

// a nil buffer: the codec reads the file itself; JPEG 2000; load code 164; content trial position 49
Boolean Jpeg2000auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, bool fortschritt, bool texte,
                          bool zusatz, SInt32 modus, Prozentdialogrec* prozent);

// MDC; load code 178; content trial position 52
Boolean Mdcauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Meteosat 5; load code 83; content trial position 168
Boolean Metosat5auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// MSX screen; load code 71; content trial position 169
Boolean Msxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// NIF; load code 92; content trial position 164
Boolean Nifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Oncor; load code 117; content trial position 208
Boolean Oncorauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// PCT; load code 186; content trial position 100
Boolean Pctauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// PDF; load code 172; content trial position 64. With `vorschau` (a preview
// of at most maxbreite x maxhoehe pixels) the page is drawn at the
// resolution that preview needs, never above the one pages open at.
Boolean Pdfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen, bool vorschau = false,
                     SInt32 maxbreite = 0, SInt32 maxhoehe = 0);

// PDS and IMQ; load code 130; content trial position 30
Boolean Pdsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// PIC/411; content trial position 86
Boolean Pic_411_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent);

// PSF; load code 197; content trial position 5
Boolean Psfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite);

// PWP; load code 195; content trial position 149
Boolean Pwpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite);

// Wavefront RLA; load code 122; content trial position 90
Boolean Rlaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent);

// Seattle FilmWorks; load code 98; content trial position 150
Boolean Sfwauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent);

// Sixel; load code 76; content trial position 175
Boolean Sixelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen);

// SNX; load code 142; content trial position 92
Boolean Snxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, bool fortschritt, bool texte,
                     SInt32 modus, const Str255& endung, Prozentdialogrec* prozent);

// Softimage; load code 68; content trial position 38
Boolean Softimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                           bool& abgebrochen);

// STX; load code 78; content trial position 178
Boolean Stxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// a JPEG stream inside another container; `merker` is cleared when a stream was read; content trial position 207
Boolean Subjpegauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool& merker);

// TIFF, TIFF pages; load codes 7, 101; content trial position 32
Boolean Tiff_auspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                       Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen);

// VGS8; load code 63; content trial position 195
Boolean Vgs8auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen);

// DM3 and SMV, RSB; load codes 187, 189; content trial position 179
Boolean Viapvlibauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          FSSpec& datei, Ladeoptionen* optionen);
