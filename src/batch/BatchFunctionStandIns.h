// Stand-ins for the per-file routines of the batch functions whose work is
// not in this program yet (catalogs, joins, text conversion, exports,
// multi-size export, cut-outs, renaming, split saving, colour gathering,
// the batch movie, the raw, PDF, metadata and TIFF repair jobs) and for the
// batch window's list re-reading that the run calls at its end.
//
// Each records its call in the shared stand-in log (windows/WindowStandIns.h)
// and reports that it did nothing: false, or the status unimpErr. The batch
// run treats such an answer as that function's failure by its result rules
// (which codes end the run, which go on). Each will be replaced by the real
// routine of the same name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;
struct Mfdateirec;
struct Mfseite;
struct Bildrec;

// ---- Catalogs (codes 5 and 6; kind 0 web catalog, 1 image catalog)
bool Kataloganlegen(Mfrec* mf, SInt16 art);
bool Katalogergaenzen(Mfrec* mf, Mfdateirec* eintrag, SInt16 art);
bool Katalogwegschreiben(Mfrec* mf, const Str255& name, SInt16 art);
void Katalogschliessen(Mfrec* mf);

// ---- Joining images (codes 7 and 29)
bool Verbindenschritt(Mfrec* mf, Mfdateirec* eintrag, SInt32& nummer, const FSSpec& ziel, SInt16 zielposition);
void Concatbeenden(Mfrec* mf, const FSSpec& ziel, SInt16 zielposition, SInt32 nummer);

// ---- Text conversion and assignment files (codes 9 and 10)
bool Textdateikonvertieren(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel, bool nurzeilenenden);
bool Zuordnungsdateierzeugen(Mfdateirec* eintrag, const FSSpec& ziel);

// ---- Per-file exports (codes 11, 14, 18, 23)
bool Iptcexportieren(Mfrec* mf, Mfdateirec* eintrag);
bool Mittelwerteschreiben(Mfrec* mf, Mfdateirec* eintrag);
bool Metadatenuebertragen(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel);
bool Exiftextexportieren(Mfrec* mf, Mfdateirec* eintrag);

// ---- Multi-size export (code 30) and cut-outs (code -1)
void Mehrfachgroessenexport(const FSSpec& quelle, const FSSpec& ziel);
bool Hintergruendeladen(Mfrec* mf);
void Freistellermontage(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);

// ---- Renaming, sorting and resource-fork jobs (codes 22, 35, 37, 39, 40)
bool Nachkameraordnen(Mfdateirec* eintrag, const FSSpec& ziel);
bool Dokumentumbenennen(Mfdateirec* eintrag, SInt32& laufindex, SInt16 durchgang);
bool Doresourceloeschen(FSSpec datei);
bool Namensschreibweise(Mfdateirec* eintrag, SInt16 gross);

// ---- Split saving, colour gathering and the batch movie (codes 8, 38, 1/2)
bool Aufgeteiltspeichern(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 zielposition);
bool Farbensammeln(Mfdateirec* eintrag, Handle histogramm, SInt32& pixelsumme);
void Batchfilmerzeugen(Mfrec* mf, const FSSpec& film);

// ---- TIFF, JPEG, camera raw and PDF jobs
bool Tiff16todpx10(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);
OSErr Repairtiff(const FSSpec& quelle, const FSSpec& ziel, const FSSpec& referenz);
OSErr Splitjpegstream(const FSSpec& quelle, const FSSpec& ziel);
bool Extractexifjpeg(const FSSpec& quelle, const FSSpec& ziel);
OSErr Metadatenausjpegdateientfernen(const FSSpec& quelle, const FSSpec& ziel);
bool Extensionindicatesadcrawfile(const Str255& endung);
bool Extractjpegfromraw(const FSSpec& quelle, FSSpec& jpeg);
bool Dcrawgettiff(const FSSpec& quelle, FSSpec& tiff);
OSErr Movefileandthmxmp(FSSpec& datei, SInt32 ordnerid);
bool Combinepdf(const FSSpec& ordner);
bool Crwtopsd(Mfdateirec* eintrag, const FSSpec& ziel);
bool Convertiptc(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 code);
bool Tiffchangediroffset(Mfrec* mf, const FSSpec& datei, const SInt32 (&werte)[4]);
bool Fixlumixfz20(const FSSpec& datei);

// ---- PICS files (save code 17): adds the image's frames to a PICS file.
bool Picssichern(Bildrec* bild, const FSSpec& datei, SInt32 a, SInt32 b, SInt32 c, SInt32 d);

// ---- System image, movie and vector services
OSErr PrvPictFileToPDF(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvConvertToTIFF(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvConvertToOpenEXR(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvExportMovieFile(const FSSpec& datei);
OSErr Convertwmftopdf(const FSSpec& quelle, const FSSpec& ziel);
bool Epsfaddtiffpreview(const FSSpec& datei);

// ---- Document, metadata and browser services
bool Bildiconerzeugen(const FSSpec& datei, bool leise);
bool Mergefilesintoimage2(Mfrec* mf, Mfdateirec* eintrag, SInt32 anzahl, const FSSpec& ziel, SInt16 zielposition);
bool Xmpfileauswerten(const FSSpec& datei, Handle& iptc);
bool ReadFileMetadata(const FSSpec& datei, bool& hatiptc, bool& hatxmp);
bool Setxmplabel(const FSSpec& datei, SInt32 label);
bool Dosetexifdatefromraw(const FSSpec& raw, const FSSpec& jpeg);
bool Exifblockausrawschreiben(const FSSpec& raw, const FSSpec& jpeg);
Str255 Pcdgetpcdserial(SInt16 vrefnum);
// The slideshow setting of the group name length (batch code 41); 0 while
// the slideshow settings have no such field.
SInt32 Slideshowgruppennamenlaenge();

// ---- The batch window's lists and the browsers
// Re-reads one side's folder into its list (source side when `quelle`).
void Seiteneulesen(Mfrec* mf, bool quelle);
// Re-reads every open browser window.
void Refreshallbrowsers();
// Serves pending events once during a run (the batch window, the progress
// dialog, other windows); acts on no click of the batch window.
void Mfereignisbehandeln(bool warten, Mfrec* mf);
