// The readers of the handheld, icon, remote-sensing and miscellaneous raster
// formats.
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
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// 4D pictures; content trial position 165
Boolean _4dauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite);

// Acorn sprite; load code 114; content trial position 35
Boolean Acornspriteauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                             Prozentdialogrec* prozent, Seitenanforderung* seite);

// Animated cursor; load code 192; content trial position 146
Boolean Aniauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite);

// ART; load code 73; content trial position 173
Boolean Artauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// ArtRage; load code 208; content trial position 15
Boolean Artrageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         const FSSpec& datei);

// BodyPaint 3D; load code 168; content trial position 110
Boolean B3dauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent);

// BAYO tiles; content trial position 67
Boolean Bayoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// BUF; load code 115; content trial position 210
Boolean Bufauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent);

// Commodore 64 pictures; content trial position 205
Boolean C64auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 unbenutzt, SInt32 modus);

// CALS raster; load code 106; content trial position 116
Boolean Calsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// ColoRIX; load code 23; content trial position 158
Boolean Colorixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// DICOM; load code 103; content trial position 163
Boolean Dicomauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec*& prozent, FSSpec& datei, bool& abgebrochen, Ladeoptionen* optionen);

// DL animation; load code 49; content trial position 201
Boolean Dlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// D-Note pages; content trial position 11
Boolean Dntauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus);

// Doodle, Doodle packed; load codes 133, 134; content trial position 204
Boolean Doodleauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent);

// DrawIt; load code 156; content trial position 78
Boolean Drawitpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                           Prozentdialogrec* prozent, Seitenanforderung* seite);

// reads the file itself (the buffer holds its first 1,024 bytes); ECW; load code 180; content trial position 111
Boolean Ecwauspacken(Bildrec* bild, const FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);
// The preview of an ECW file (its POSIX path) drawn into the rectangle of
// the current port, reduced to fit and centred; true when drawn, false
// (the rectangle erased) when the file cannot be decoded.
bool Displayecwpreview(const char* pfad, const Rect& rechteck);

// Electric Image; load code 109; content trial position 85
Boolean Electricimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, SInt32 modus,
                               Prozentdialogrec* prozent);

// FireViewer, FireViewer 2; load codes 118, 150; content trial position 71
Boolean Fireviewerpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// GrayPaint; load code 167; content trial position 77
Boolean Graypaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              Seitenanforderung* seite);

// Nokia group graphic, Nokia operator logo; load codes 128, 129; content trial position 135
Boolean Handyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// IBL and QTL; load code 209; content trial position 12
Boolean Ibl_qtl_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent);

// Windows icon, Windows cursor; load codes 17, 144; content trial position 147
Boolean Icoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, Seitenanforderung* seite);

// IM; load code 170; content trial position 65
Boolean Imauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname,
                    Prozentdialogrec* prozent);

// PDS and IMQ; load code 130; content trial position 115
Boolean Imqauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Palm photo databases; content trial position 81
Boolean Jpegpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Operator logo; load code 161; content trial position 183
Boolean Logoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent);

// MAG; load code 80; content trial position 129
Boolean Magauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Monkey Logo, Monkey Card; load codes 154, 155; content trial position 79
Boolean Monkeylogocardpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Microsoft Paint; load code 21; content trial position 109
Boolean Mspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// OTA bitmap; load code 174; content trial position 75
Boolean Otaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// Palm native image; load code 184; content trial position 70
Boolean Palmnativeimageauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                                 Prozentdialogrec* prozent);

// PC Paint; load code 22; content trial position 157
Boolean Pcpaintauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Portfolio PGC and PGF; load code 127; content trial position 98
Boolean Pgc_pgf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent);

// PGPF; load code 162; content trial position 73
Boolean Pgpfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite);

// Alias PIX; load code 79; content trial position 176
Boolean Pixauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, OSType dateityp,
                     SInt32 modus, Prozentdialogrec* prozent);

// Punkt-D; load code 120; content trial position 187
Boolean Punktdauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent);

// Sinclair QL screen; load code 84; content trial position 194
Boolean Qlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                    bool& abgebrochen);

// QNT; load code 102; content trial position 191
Boolean Qntauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// ScreenShot Hack; load code 147; content trial position 80
Boolean Screenshothackpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                                   Seitenanforderung* seite);

// SHP clip art; load code 24; content trial position 125
Boolean Shpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// ZX Spectrum screen; load code 207; content trial position 13
Boolean Sinclairauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          const FSSpec& datei, Seitenanforderung* seite);

// T2B; content trial position 124
// Known by its length; with the file's name, a file of another name that
// begins with a line of text (a MATLAB file of that length) is not taken.
Boolean T2bauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255* dateiname = nullptr);

// TealPaint; load code 146; content trial position 76
Boolean Tealpaintpdbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                              const FSSpec& datei, Seitenanforderung* seite);

// PlayStation TIM; load code 93; content trial position 154
Boolean Timauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// mail attachments (TNEF): never read; content trial position 166
Boolean Tnefauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// VBM; load code 123; content trial position 58
Boolean Vbmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Vitronic; load code 81; content trial position 213
Boolean Vitronicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                          Prozentdialogrec* prozent);

// Voxel height map; load code 91; content trial position 200
Boolean Voxelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// VPB; load code 86; content trial position 188
Boolean Vpbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// Wireless bitmap; load code 126; content trial position 182
Boolean Wbmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                      Prozentdialogrec* prozent);

// HD Photo; load code 206; content trial position 31
Boolean Wmpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// YUV; load code 163; content trial position 50
Boolean Yuvauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname,
                     Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen);
