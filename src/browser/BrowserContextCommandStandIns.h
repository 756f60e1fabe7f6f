// Stand-ins for the browser's commands that its contextual menu runs and
// that are not built yet: each records its call with its arguments and
// tells the user that the command is not available
// (foundation/NotAvailable.h). The browser's issue replaces them with the
// routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Redraws that other work asks for (they only record their call):
// Browserdelgworlds, Refreshdropindexes, Redrawdrop and Refreshbrowser.

void Browserviewwithapp(Browserrec* browser, UInt32 prozesshoch, UInt32 prozesstief);
void Browsersetlabel(Browserrec* browser, SInt16 label);
void Browsersetrating(Browserrec* browser, SInt16 bewertung);
void Browsercrop(Browserrec* browser);
void Browserdcf(Browserrec* browser);
void Export_idvd(Browserrec* browser, SInt16 art);
void Exporttoast(Browserrec* browser);
void Exportdisclabel(Browserrec* browser);
void Browserexportiptc(Browserrec* browser);
void Browserjalbum(Browserrec* browser);
void Browserpictureframe(Browserrec* browser);
void Browserupload(Browserrec* browser);
void Jpegsubmenu(Browserrec* browser, SInt16 befehl, SInt16 art, void* daten);
void Browserrotatejpeg(Browserrec* browser);
void Addeditgps(Browserrec* browser);
void Insertdescriptionintocaption(Browserrec* browser);
void Browserrotatethumbnail(Browserrec* browser, SInt16 art);
void Browserfusszeileumschalten(Browserrec* browser);
void Browserpreviewmode(Browserrec* browser, SInt16 art);
void Browseriptcfensteroeffnen(Browserrec* browser);
void Browserremovedrop(Browserrec* browser);
void Browseradddrop(Browserrec* browser);
void Showhidefavorites(Browserrec* browser);
void Previewwindowfullnormal(Browserrec* browser);
void Browserdosort(Browserrec* browser);
void Browserpreviewserzeugen(Browserrec* browser);
void Refreshbrowser(Browserrec* browser, SInt16 neu, SInt16 art);
void Browserrenamefiles(Browserrec* browser);
void Browserneuersortordner(Browserrec* browser);
void Browseriptcaendern(Browserrec* browser, SInt16 art);
void Browsercommentaendern(Browserrec* browser);
void Browserrefreshfolderliste(Browserrec* browser);
void Browserneuerordner2(Browserrec* browser, Handle ordner);
void Browserdelgworlds(Browserrec* browser);
void Browserlockunlock(Browserrec* browser, SInt16 sperren);
void Browserdisposedrop(Browserrec* browser);
void Refreshdropindexes(Browserrec* browser);
void Redrawdrop(Browserrec* browser);
void Browserkatalogselected(Browserrec* browser);
void Browsertagprofile(Browserrec* browser);
void Browserfolderrename(Browserrec* browser, Handle ordner);
void Browserviewdropinslideshow(Browserrec* browser);
void Browserrenamedrop(Browserrec* browser);
void Browsersearchdouble(Browserrec* browser);
void Browserremoveselecteddropitems(Browserrec* browser);
void Browseraddfoldertofav(Browserrec* browser);
void Browserremovefav(Browserrec* browser, SInt32 zeile);
void Browserflatview(Browserrec* browser);
void Browserflatview2(Browserrec* browser, SInt32 ordnerid, SInt16 volume);
void Browsercopyscrolltext(Browserrec* browser);
void Browseraddeditfield(Browserrec* browser, SInt32 index);
void Browsershoworiginal(Browserrec* browser);
void Browsersavedrop(Browserrec* browser);
void Browsersetfoldericon(Browserrec* browser);
void Browsercatalogdrop(Browserrec* browser);
// Prints a catalogue (or the images) of the folder.
void Katalogdrucken(SInt16 art, const FSSpec& ordner, SInt16 flag, void* daten);
void OrdnerDrucken(SInt16 art, const FSSpec& ordner, SInt16 flag);
// Redraws every browser after a change of the settings.
void Updateallbrowsers();
