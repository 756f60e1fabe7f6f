// The readers of the further raster formats: scientific and Unix formats, Mac,
// Amiga, Atari and legacy PC formats.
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

// Analyze 7.5; load code 199; content trial position 24
Boolean Analyzeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool vorschau);

// AOL ART: recognised but not readable (reported in open mode 0); content trial position 1
Boolean Aolartauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus);

// Apple II double hi-res; load code 60; content trial position 172
Boolean Appleiiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Apple II hi-res; load code 59; content trial position 193
Boolean Appleiihiresauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// ASCII text picture; load code 87
Boolean Asciiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen);

// Bio-Rad; load code 100; content trial position 36
Boolean Bioradauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent, bool vorschau);

// BLD; load code 95; content trial position 202
Boolean Bldauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool formatgewaehlt,
                     SInt32 modus, Prozentdialogrec* prozent);

// BLP texture; load code 205; content trial position 18
Boolean Blpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent);

// Fuji BSP; content trial position 20
Boolean Bspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus);

// C source bitmap; load code 160; content trial position 121
Boolean Csourceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                         Prozentdialogrec* prozent);

// CVP; load code 143; content trial position 181
Boolean Cvpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// DCX; load code 53; content trial position 161
Boolean Dcxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite, bool& abgebrochen);

// DeltaVision; load code 158; content trial position 96
Boolean Deltavisionauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                             Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen,
                             Ladeoptionen* optionen);

// Dr. Halo; load code 56; content trial position 212
Boolean Drhaloauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                        Prozentdialogrec* prozent);

// Enhanced Simplex; load code 88; content trial position 134
Boolean Esmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// never read; NEOchrome animation; load code 43; content trial position 126
Boolean F_animatedneochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                                     Prozentdialogrec* prozent);

// Degas; load code 37; content trial position 127
Boolean F_degasauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// FLI and FLC animation; load code 19; content trial position 84
Boolean F_fliauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent);

// IBM PIC; load code 18; content trial position 192
Boolean F_ibmpicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// IFF ILBM; load code 25; content trial position 82
Boolean F_iffauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen);

// never read; Imagic; load code 44; content trial position 89
Boolean F_imagicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// GEM image; load code 15; content trial position 138
Boolean F_imgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent);

// NEOchrome; load code 39; content trial position 197
Boolean F_neochromeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// STAD; load code 36; content trial position 88
Boolean F_pacauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// PCX; load code 14; content trial position 128
Boolean F_pcxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen);

// Atari PIC; load code 40; content trial position 199
Boolean F_picauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Spectrum 512; load code 41; content trial position 132
Boolean F_spectrum512auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// FaceSaver; load code 200; content trial position 177
Boolean Facesaverauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// FITS; load code 47; content trial position 159
Boolean Fitsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Str255& dateiname, bool probe,
                      Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen);

// FPF thermal images; content trial position 95
Boolean Fpfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool ohneskalierungsdialog, Ladeoptionen* optionen);

// Fuji BAS; load code 139; content trial position 144
Boolean Fujiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen);

// Fuji raw samples; content trial position 44
Boolean Fujiauspacken_raw(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent);

// Fuji IMG; load code 140; content trial position 145
Boolean Fujiimgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool& abgebrochen);

// Gatan Digital Micrograph; load code 69; content trial position 196
Boolean Gatanauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen, bool vorschau, Ladeoptionen* optionen);

// GFX; load code 96; content trial position 198
Boolean Gfxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// GRP; load code 57; content trial position 162
Boolean Grpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname, bool probe);

// HGT elevation; load code 196; content trial position 63
Boolean Hgtauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Str255& dateiname,
                     Prozentdialogrec* prozent, bool vorschau, bool& abgebrochen, Ladeoptionen* optionen);

// ImageLab; load code 45; content trial position 101
Boolean Imagelabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// IPLab; load code 67; content trial position 189
Boolean Iplabauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, const Str255& dateiname, bool vorschau, Ladeoptionen* optionen);

// ISS; load code 121; content trial position 104
Boolean Iss_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen);

// BSB chart; load code 198; content trial position 151
Boolean Kapauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Kontron; load code 54; content trial position 102
Boolean Kontronauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// LuraDocument: recognised but not readable (message 268); LuraDocument; load code 152; content trial position 10
Boolean Ldfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// LuraWave: recognised but not readable (message 268); LuraWave; load code 141; content trial position 54
Boolean Lwfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// MacDraw; load code 171; content trial position 190
Boolean Macdrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent);

// MacPaint; load code 6; content trial position 184
Boolean Macpaintauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                          Prozentdialogrec* prozent);

// Maya IFF; load code 119; content trial position 83
Boolean Mayaauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// MHT web archive; load code 191; content trial position 59
Boolean Mhtauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite);

// MRC; load code 181; content trial position 57
Boolean Mrcauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// NASA IMG; content trial position 14
Boolean Nasaimgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         bool& abgebrochen);

// PAM; load code 211; content trial position 142
Boolean Pamauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// PaperPort; load code 201; content trial position 42
Boolean Paperportauspacken(Bildrec* bild, SInt32 laenge, const FSSpec& datei, OSType dateityp, SInt32 modus,
                           Prozentdialogrec* prozent, Seitenanforderung* seite);

// PBM, PGM, PPM; load codes 27, 28, 29; content trial position 141
Boolean Pbmpgmppmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                           bool& abgebrochen);

// Paint.NET thumbnail; content trial position 60
Boolean Pdn3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                      Prozentdialogrec* prozent);

// PFM; load code 212; content trial position 143
Boolean Pfmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// PM; load code 34; content trial position 117
Boolean Pmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// compound documents: recognised, never read; content trial position 19
Boolean Poi_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge);

// pictures inside office and scrapbook documents; content trial position 43
Boolean Pptauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 seitenmodus, SInt32 modus,
                     Seitenanforderung* seite, Prozentdialogrec* prozent);

// Photoshop raw; content trial position 16
Boolean Ps_raw_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         const FSSpec& datei);

// QDV; load code 65; content trial position 113
Boolean Qdvauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// headerless samples read after the raw import dialog; as a trial only files with the extension .raw; Raw samples;
// load code 75; content trial position 214
Boolean Rawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, bool probe, const Str255& dateiname,
                     Prozentdialogrec* prozent, bool vorschau, bool& abgebrochen, Ladeoptionen* optionen);

// Utah RLE; load code 32; content trial position 114
Boolean Rleauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// SGI image; load code 48; content trial position 56
Boolean Sgiauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// Sun raster; load code 31; content trial position 103
Boolean Sunauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// TBC Plus; load code 159; content trial position 97
Boolean Tbcplusauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                         Prozentdialogrec* prozent);

// TCL; load code 135; content trial position 185
Boolean Tclauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent, bool vorschau,
                     bool& abgebrochen);

// Tiny; load code 38; content trial position 133
Boolean Tinyauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// TRS-80; load code 62; content trial position 211
Boolean Trs80auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// VFF; load code 58; content trial position 170
Boolean Vffauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// WBIN; load code 151; content trial position 94
Boolean Wbinauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                      Prozentdialogrec* prozent, bool vorschau, Ladeoptionen* optionen);

// WBZ; load code 179; content trial position 55
Boolean Wbzauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite);

// X bitmap; load code 33; content trial position 123
Boolean Xbmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// X-Face; load code 111; content trial position 186
Boolean Xfaceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent);

// X pixmap; load code 35; content trial position 122
Boolean Xpmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname);

// X window dump; load code 50; content trial position 160
Boolean Xwdauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// ZVI microscopy files: never read; content trial position 74
Boolean Zviauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname);
