// The two sides of a batch window (source and target): the volume list, the
// path popup with its parallel key menu, the reading of a folder into a
// side's list, the rows and their drawing, and the moves of a side from
// folder to folder. Used by the batch window's own files only.
//
// Volumes are the mount points the user sees: the root of the file system
// and the removable or mounted media below /media, /run/media and /mnt. A
// volume's root is the folder of its mount point (Wurzelid); the root of the
// file system has folder id 2.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "batch/BatchRunPaths.h"
#include "batch/FolderListings.h"
#include "bridges/PrvTextDrawing.h"
#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"

using Volumeeintrag = Mfvolumeeintrag;

// The record behind one list row (in the entry's Zellenhandle).

inline constexpr SInt32 kZeilegrau = 128;
inline constexpr SInt32 kZeilealias = 64;

// Menu ids of the path menus and the key menus.
inline constexpr SInt16 kQuellpfadmenue = 1550, kZielpfadmenue = 1551;
inline constexpr SInt16 kQuellsymbolmenue = 1552, kZielsymbolmenue = 1553;
inline constexpr SInt16 kLadeformatmenue = 2002, kSpeicherformatmenue = 2003;
inline constexpr SInt16 kFunktionsmenue = 31200;  // the batch functions, item n = function code n


namespace pv::batch::seiten {

// Volumes.
Volumeeintrag* Volume(Mfrec* mf, SInt16 index);  // 1-based; nil outside the list
// The index of the volume whose mount point holds the folder (0: none).
SInt16 Volumefuerordner(Mfrec* mf, SInt16 vrefnum, SInt32 ordnerid);
void Volumelisteaktualisieren(Mfrec* mf);
void Volumelisteeinlesen(Mfrec* mf);

// Path entries.
SInt32 Pfadanzahl(const Mfseite& s);
Mfpfadeintrag Pfadeintragholen(const Mfseite& s, SInt32 n);  // 1-based
void Pfadeintragsetzen(Mfseite& s, SInt32 n, const Mfpfadeintrag& e);
void Pfadeintrageinfuegenvorn(Mfseite& s, const Mfpfadeintrag& e);

// Menus of a side.
void Menuereduzieren(Mfseite& s);  // to the last item (the Desktop item)
void Menueeinfuegen(Mfseite& s, const Str255& text, const char* schluessel, SInt16 nach);
std::string Schluessel(const Mfseite& s, SInt16 item);
void Popuperzeugen(Mfrec* mf, Mfseite& s);

// The side's folder as (vRefNum, folder id); (0, 0) for the Desktop view.
void Ort(Mfrec* mf, const Mfseite& s, SInt16& vrefnum, SInt32& ordnerid);

// Reading.
void Lesen(Mfrec* mf, Mfseite& s, SInt16 vrefnum, SInt32 ordnerid);
void Listenzeilenfuellen(Mfrec* mf, Mfseite& s);
void Eintraegefreigeben(Mfseite& s);
void Schreibtischlesen(Mfrec* mf, Mfseite& s);
void Volumepopupsetzen(Mfrec* mf, Mfseite& s);
void Seiteausmenuelesen(Mfrec* mf, Mfseite& s);
void Seitelesen(Mfrec* mf, Mfseite& s);  // Seiteneulesen of one side
Browserdateirec* Eintrag(const Mfseite& s, SInt32 zeile);
SInt32 Zeilenanzahl(const Mfseite& s);
// The first selected row (-1: none).
SInt32 Ersteauswahl(const Mfseite& s);
void Zeilewaehlen(Mfseite& s, SInt32 zeile);  // the only selected row, scrolled into view
void Zeilemitnamenwaehlen(Mfseite& s, const Str255& name);

// The list definition of both lists: draws a row from its Mfzelle.
void Mfzeilezeichnen(short message, Boolean selected, Rect* zelle, Cell cell, short offset, short laenge,
                     ListHandle liste);

// Window set-up and clean-up.
void Mffensteraufbauen(Mfrec* mf);
void Mffensterabbauen(Mfrec* mf);
void Seitewiederherstellen(Mfrec* mf, Mfseite& s, bool quelle);
void Mflistenitemzeichnen(DialogRef dialog, DialogItemIndex item);

// Navigation.
void Pfadpopupordnereinsetzen(Mfrec* mf, Mfseite& s, const Browserdateirec& ordner, bool neuaufbauen);
bool Ordnerpfadaufbauen(Mfrec* mf, Mfseite& s, SInt16 vrefnum, SInt32 parid, SInt32 eigeneid, const Str255& name);
void Pfadebenewaehlen(Mfrec* mf, Mfseite& s);
void Pfadpopupklick(Mfrec* mf, Mfseite& s);
void Elternordnerwaehlen(Mfrec* mf, Mfseite& s);
void Eintragoeffnen(Mfrec* mf, Mfseite& s, const Browserdateirec& eintrag);
void Ordneruebernehmen(Mfrec* mf, const Mfseite& von, Mfseite& nach);
void Seitentauschen(Mfrec* mf);
OSErr Neuenordneranlegen(Mfrec* mf, Mfseite& s, Mfseite& andere, const Str255& name);

// The control of a dialog item (nil when the item is none).
ControlRef Itemcontrol(DialogRef d, SInt16 item);

// The focus ring of a list.
void Fokussetzen(Mfrec* mf, bool quelle);

}  // namespace pv::batch::seiten
